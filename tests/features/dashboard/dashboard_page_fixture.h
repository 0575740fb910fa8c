#pragma once

#include "dashboard_fixture.h"

#include "core/storage/box_store.h"
#include "features/dashboard/data/repositories/dashboard_repository.h"
#include "features/dashboard/presentation/screens/dashboard_screen.h"

#include <QTemporaryDir>
#include <QWidget>

#include <memory>

class AdminSessionUnlockNotifier;
class HomeCubit;

// Counts the loads and can be told to fail or to hold a load until released.
class CountingRepository : public dashboard::DashboardRepository {
public:
    using DashboardRepository::DashboardRepository;
    QCoro::Task<ApiResult<dashboard::DashboardModel>> getDashboard() override;

    int calls = 0;
    bool fail = false;
    bool hold = false;
};

// The dashboard page over a real database, with the registry and the administrator lock
// wired as the application does.
class DashboardPageFixture : public DashboardFixture {
protected:
    DashboardPageFixture();
    ~DashboardPageFixture();

    // Opens the page, pageWidth wide, in a shown window and waits for the first load.
    dashboard::DashboardScreen* openPage(int pageWidth = 1280, int height = 800, bool waitForLoad = true);
    void waitLoaded();
    void unlock();

    std::shared_ptr<CountingRepository> repository;
    std::shared_ptr<HomeCubit> home;
    QTemporaryDir adminDir;
    std::unique_ptr<BoxStore> adminStore;
    std::unique_ptr<QWidget> window;
    dashboard::DashboardScreen* screen = nullptr;
};
