#include "sales_page_fixture.h"

#include "core/admin_auth/admin_auth_cubit.h"
#include "core/admin_auth/admin_password_dialog.h"
#include "core/admin_auth/admin_password_local_source.h"
#include "core/admin_auth/admin_password_sync_service.h"
#include "core/dependency_injection/service_locator.h"
#include "core/state/admin_session_unlock_notifier.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_label.h"
#include "core/widgets/app_snack_bar.h"
#include "features/sale_history/presentation/cubit/sales_history_cubit.h"
#include "features/sale_history/presentation/sections/sale_loaded_body.h"
#include "support/test_env.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

using namespace sale_history;

SalesPageFixture::SalesPageFixture() {
    auto& sl = serviceLocator();
    sl.reset();
    sl.registerInstance<SaleHistoryDatasource>(datasource);
    adminLock.install();
}

SalesPageFixture::~SalesPageFixture() {
    window.reset();
    TestEnv::flushEvents();
    serviceLocator().reset();
}

void SalesPageFixture::seedThisMonth(int n) {
    const QDate today = QDate::currentDate();
    const QDateTime first(QDate(today.year(), today.month(), 1), QTime(0, 0));
    for (int i = 1; i <= n; ++i)
        addSale("S" + std::to_string(100 + i), stamp(first.addSecs(i * 3600)), i, {{"p1", 1, double(i)}});
}

SalesHistoryScreen* SalesPageFixture::openPage(int bodyWidth, std::shared_ptr<HomeCubit> home) {
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    screen = new SalesHistoryScreen(std::move(home), window.get());
    layout->addWidget(screen);
    window->resize(bodyWidth + 48, 860);  // the page keeps 24 around its content
    window->show();
    // Focus goes only to an active window.
    QApplication::setActiveWindow(window.get());
    TestEnv::waitUntil([this] {
        const sale_history::SalesHistoryState& state = screen->cubit()->state();
        return !std::holds_alternative<SalesHistoryLoading>(state) &&
               !std::holds_alternative<SalesHistoryInitial>(state);
    });
    TestEnv::flushEvents();
    return screen;
}

bool SalesPageFixture::searchHoldingFigures(const QString& text) {
    bool holding = false;
    const QMetaObject::Connection hold = QObject::connect(screen->cubit().get(), &CubitBase::stateChanged, screen, [&] {
        const auto* state = std::get_if<SalesHistoryLoaded>(&screen->cubit()->state());
        if (!state || !state->figuresPending || holding) return;
        holding = true;
        figuresHeld_ = db.service().run([this](SQLite::Database&) { figuresGate_.acquire(); });
    });
    screen->cubit()->search(text);
    TestEnv::waitUntil([&] { return holding; });
    QObject::disconnect(hold);
    return holding;
}

void SalesPageFixture::releaseFigures() {
    figuresGate_.release();
    TestEnv::wait(figuresHeld_);
    waitForPage();
}

void SalesPageFixture::waitForPage() {
    TestEnv::waitUntil([this] { return !screen->cubit()->isReading(); });
    TestEnv::flushEvents();
}

SaleLoadedBody* SalesPageFixture::loadedBody() const { return qobject_cast<SaleLoadedBody*>(screen->body()); }

bool SalesPageFixture::answerAdminPassword(bool give) { return TestAdminLock::answer(give); }

QString SalesPageFixture::snackText() const {
    QWidget* current = AppSnackBar::current(window.get());
    if (!current) return {};
    const auto labels = current->findChildren<AppLabel*>();
    return labels.isEmpty() ? QString() : labels.first()->text();
}
