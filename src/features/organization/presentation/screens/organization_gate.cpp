#include "features/organization/presentation/screens/organization_gate.h"

#include "core/dependency_injection/service_locator.h"
#include "core/logger/debug_logger.h"
#include "core/widgets/splash_screen.h"
#include "core/widgets/stacked_view.h"
#include "features/organization/presentation/cubit/organization_cubit.h"
#include "features/organization/presentation/screens/organization_error_screen.h"

#include <QStackedLayout>

OrganizationGate::OrganizationGate(auth::AuthUserModel user, ChildFactory child,
                                   std::shared_ptr<OrganizationCubit> cubit, QWidget* parent)
    : QWidget(parent),
      user_(std::move(user)),
      childFactory_(std::move(child)),
      cubit_(cubit ? std::move(cubit) : serviceLocator().get<OrganizationCubit>()),
      stack_(new QStackedLayout(this)) {
    setObjectName(QStringLiteral("OrganizationGate"));
    DebugLogger::log(QStringLiteral("[OrganizationGate] initState called"));
    connect(cubit_.get(), &CubitBase::stateChanged, this, &OrganizationGate::build);
    build();
    if (std::holds_alternative<OrganizationInitial>(cubit_->state())) cubit_->ensureOrganization(user_);
}

OrganizationGate::~OrganizationGate() {
    if (cubit_) cubit_->close();
}

void OrganizationGate::setWaysOut(ChildFactory offline, std::function<void()> signOut) {
    offlineFactory_ = std::move(offline);
    signOut_ = std::move(signOut);
    if (showing_ == Showing::error) build();
}

void OrganizationGate::build() {
    // The shop chosen offline stays until the gate goes.
    if (showing_ == Showing::offline) return;
    const OrganizationState& state = cubit_->state();
    DebugLogger::log(QStringLiteral("[OrganizationGate] builder saw state: ") + OrganizationStates::name(state));
    if (std::holds_alternative<OrganizationReady>(state)) {
        if (showing_ != Showing::child) {
            child_ = childFactory_ ? childFactory_() : nullptr;
            present(child_ ? child_.data() : new QWidget, Showing::child);
        }
        return;
    }
    if (const auto* error = std::get_if<OrganizationError>(&state)) {
        // Every error is a new state: the screen shows the latest message.
        OrganizationErrorScreen::Actions actions;
        actions.retry = [this] { cubit_->ensureOrganization(user_); };
        if (offlineFactory_) {
            actions.continueOffline = [this] {
                QWidget* road = offlineFactory_();
                present(road ? road : new QWidget, Showing::offline);
            };
        }
        if (signOut_) actions.signOut = [signOut = signOut_] { signOut(); };
        present(new OrganizationErrorScreen(error->message, std::move(actions)), Showing::error);
        return;
    }
    if (showing_ != Showing::splash) present(new SplashScreen, Showing::splash);
}

void OrganizationGate::present(QWidget* view, Showing kind) {
    showing_ = kind;
    swapStackedView(stack_, view_, view);
}
