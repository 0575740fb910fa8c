#include "dashboard_page_fixture.h"

#include "core/admin_auth/admin_auth_cubit.h"
#include "core/admin_auth/admin_password_local_source.h"
#include "core/admin_auth/admin_password_sync_service.h"
#include "core/dependency_injection/service_locator.h"
#include "core/navigation/home_cubit.h"
#include "core/state/admin_session_unlock_notifier.h"
#include "features/dashboard/presentation/cubit/dashboard_cubit.h"
#include "support/test_env.h"

#include <QApplication>
#include <QCoro/QCoroTimer>
#include <QTimer>
#include <QVBoxLayout>

QCoro::Task<ApiResult<dashboard::DashboardModel>> CountingRepository::getDashboard() {
    ++calls;
    while (hold) {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(10);
        co_await timer;
    }
    if (fail) co_return ApiResult<dashboard::DashboardModel>::failure(QStringLiteral("database is locked"));
    auto loading = DashboardRepository::getDashboard();
    co_return co_await loading;
}

DashboardPageFixture::DashboardPageFixture()
    : repository(std::make_shared<CountingRepository>(datasource)), home(std::make_shared<HomeCubit>()) {
    auto& sl = serviceLocator();
    sl.reset();
    sl.registerInstance<dashboard::DashboardRepository>(repository);
    adminStore = std::make_unique<BoxStore>();
    adminStore->setHome(adminDir.path());
    auto source = std::make_shared<AdminPasswordLocalSource>(*adminStore);
    sl.registerInstance<AdminPasswordLocalSource>(source);
    sl.registerInstance<AdminPasswordSyncService>(std::make_shared<AdminPasswordSyncService>());
    sl.registerInstance<AdminAuthCubit>(std::make_shared<AdminAuthCubit>(source, sl.get<AdminPasswordSyncService>()));
    sl.registerInstance<AdminSessionUnlockNotifier>(std::make_shared<AdminSessionUnlockNotifier>());
}

DashboardPageFixture::~DashboardPageFixture() {
    window.reset();
    TestEnv::flushEvents();
    serviceLocator().reset();
}

dashboard::DashboardScreen* DashboardPageFixture::openPage(int pageWidth, int height, bool waitForLoad) {
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    screen = new dashboard::DashboardScreen(home, window.get());
    layout->addWidget(screen);
    window->resize(pageWidth, height);
    window->show();
    QApplication::setActiveWindow(window.get());
    if (waitForLoad) waitLoaded();
    return screen;
}

void DashboardPageFixture::waitLoaded() {
    TestEnv::waitUntil([this] { return !screen->cubit()->state().isLoading; });
    TestEnv::flushEvents();
}

void DashboardPageFixture::unlock() {
    serviceLocator().get<AdminSessionUnlockNotifier>()->unlock();
    TestEnv::flushEvents();
}
