#include "features/update/presentation/screens/update_gate.h"

#include "core/dependency_injection/service_locator.h"
#include "core/logger/debug_logger.h"
#include "core/widgets/splash_screen.h"
#include "core/widgets/stacked_view.h"
#include "features/update/presentation/cubit/update_cubit.h"
#include "features/update/presentation/dialogs/optional_update_dialog.h"
#include "features/update/presentation/screens/update_required_screen.h"

#include <QStackedLayout>
#include <QTimer>

namespace {

std::shared_ptr<UpdateCubit> resolveCubit() {
    try {
        return serviceLocator().get<UpdateCubit>();
    } catch (const std::exception& error) {
        DebugLogger::log(QStringLiteral("[UpdateGate] FAILED to read UpdateCubit: ") + QString::fromUtf8(error.what()));
        throw;
    }
}

}  // namespace

UpdateGate::UpdateGate(ChildFactory child, std::shared_ptr<UpdateCubit> cubit, QWidget* parent)
    : QWidget(parent), childFactory_(std::move(child)), stack_(new QStackedLayout(this)) {
    setObjectName(QStringLiteral("UpdateGate"));
    DebugLogger::log(QStringLiteral("[UpdateGate] initState called"));
    cubit_ = cubit ? std::move(cubit) : resolveCubit();
    const QString stateName = UpdateStates::name(cubit_->state());
    DebugLogger::log(QStringLiteral("[UpdateGate] found UpdateCubit, state = ") + stateName);

    connect(cubit_.get(), &CubitBase::stateChanged, this, &UpdateGate::onState);
    build();
    if (std::holds_alternative<UpdateInitial>(cubit_->state())) {
        DebugLogger::log(QStringLiteral("[UpdateGate] calling checkForUpdate()"));
        cubit_->checkForUpdate();
    } else {
        DebugLogger::log(QStringLiteral("[UpdateGate] SKIPPED — state is already ") + stateName);
        listen(cubit_->state());
    }
}

UpdateGate::~UpdateGate() {
    if (cubit_) cubit_->close();
}

void UpdateGate::onState() {
    listen(cubit_->state());
    build();
}

void UpdateGate::build() {
    DebugLogger::log(QStringLiteral("[UpdateGate] build() called"));
    const UpdateState& state = cubit_->state();
    DebugLogger::log(QStringLiteral("[UpdateGate] builder saw state: ") + UpdateStates::name(state));
    if (const auto* required = std::get_if<UpdateForceRequired>(&state)) {
        DebugLogger::log(QStringLiteral("[UpdateGate] rendering UpdateRequiredScreen (BLOCKED)"));
        if (showing_ != Showing::required)
            present(new UpdateRequiredScreen(required->installedVersion, required->minimumVersion,
                                             required->releaseNotes, required->downloadUrl),
                    Showing::required);
        return;
    }
    if (std::holds_alternative<UpdateInitial>(state) || std::holds_alternative<UpdateChecking>(state)) {
        DebugLogger::log(QStringLiteral("[UpdateGate] rendering SplashScreen (waiting)"));
        if (showing_ != Showing::splash) present(new SplashScreen, Showing::splash);
        return;
    }
    DebugLogger::log(QStringLiteral("[UpdateGate] rendering child"));
    if (showing_ != Showing::child) {
        child_ = childFactory_ ? childFactory_() : nullptr;
        present(child_ ? child_.data() : new QWidget, Showing::child);
    }
}

void UpdateGate::listen(const UpdateState& state) {
    DebugLogger::log(QStringLiteral("[UpdateGate] listener saw state: ") + UpdateStates::name(state));
    const auto* optional = std::get_if<UpdateOptionalAvailable>(&state);
    if (!optional || optionalShown_) return;
    optionalShown_ = true;
    // After the child is on screen, so the dialog covers it.
    QTimer::singleShot(0, this, [this, offer = *optional] {
        showOptionalUpdateDialog(this, offer.installedVersion, offer.latestVersion, offer.releaseNotes,
                                 offer.downloadUrl);
    });
}

void UpdateGate::present(QWidget* view, Showing kind) {
    showing_ = kind;
    swapStackedView(stack_, view_, view);
}
