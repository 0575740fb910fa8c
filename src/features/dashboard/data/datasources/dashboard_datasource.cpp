#include "features/dashboard/data/datasources/dashboard_datasource.h"

#include "core/database/database_service.h"
#include "features/dashboard/data/datasources/dashboard_queries.h"

#include <QCoro/QCoroFuture>
#include <QDebug>

#include <exception>

namespace dashboard {

namespace {

// Runs one query on the worker; a failure is written to the console and answered with
// the fallback.
template <typename T, typename Query>
QFuture<T> guarded(DatabaseService& database, const char* name, Query query, T fallback) {
    return database.run([name, query = std::move(query), fallback = std::move(fallback)](SQLite::Database& db) -> T {
        try {
            return query(db);
        } catch (const std::exception& e) {
            qDebug().noquote() << "Dashboard" << name << "failed:" << e.what();
            return fallback;
        }
    });
}

}  // namespace

DashboardDatasource::DashboardDatasource(std::shared_ptr<DatabaseService> database, Today today)
    : database_(std::move(database)), today_(today ? std::move(today) : Today([] { return QDate::currentDate(); })) {}

QCoro::Task<DashboardModel> DashboardDatasource::getDashboard() {
    using namespace DashboardQueries;
    const QDate today = today_();
    const QList<double> failedWeek(7, -1.0);
    DatabaseService& database = *database_;

    // All queries are queued at once; the worker runs them one after the other.
    auto week = guarded<WeekFigures>(
        database, "week figures", [today](SQLite::Database& db) { return weekFigures(db, today); },
        WeekFigures{failedWeek, failedWeek});
    auto catalogue = guarded<CatalogueFigures>(
        database, "catalogue figures",
        [service = &database](SQLite::Database& db) {
            return catalogueFigures(db, FigureStatements(service->keptTotalsUsable()));
        },
        CatalogueFigures{-1, -1, -1});
    auto categories = guarded<long long>(database, "category count", categoryCount, -1);
    auto topSellers = guarded<QList<TopSellingProductRef>>(database, "top sellers",
                                                           [service = &database](SQLite::Database& db) {
                                                               return topSellingProducts(
                                                                   db, FigureStatements(service->keptTotalsUsable()));
                                                           },
                                                           {});
    auto lowStock = guarded<LowStockList>(database, "low stock", lowStockProducts, {});
    auto sales = guarded<QList<RecentSaleRef>>(database, "recent sales", recentSales, {});
    auto entries = guarded<QList<RecentStockEntryRef>>(database, "recent stock entries", recentStockEntries, {});

    const WeekFigures weekly = co_await week;
    const CatalogueFigures stock = co_await catalogue;

    DashboardModel model;
    model.day = today;
    DashboardSummary& summary = model.summary;
    summary.todayRevenue = weekly.revenue.last();
    summary.yesterdayRevenue = weekly.revenue[5];
    summary.todayOrders = static_cast<long long>(weekly.orders.last());
    summary.averageOrderValue = summary.todayOrders == 0 ? 0 : summary.todayRevenue / double(summary.todayOrders);
    summary.totalProducts = stock.totalProducts;
    summary.totalCategories = co_await categories;
    summary.totalLowStockProducts = stock.lowStockProducts;
    summary.inventoryValue = stock.inventoryValue;
    summary.revenueChangePercent = summary.yesterdayRevenue == 0 ? -1
                                                                 : (summary.todayRevenue - summary.yesterdayRevenue) /
                                                                       summary.yesterdayRevenue * 100;
    model.weeklyRevenue = weekly.revenue;
    model.weeklyOrders = weekly.orders;
    model.topSellingProducts = co_await topSellers;
    model.lowStockProducts = co_await lowStock;
    model.recentSales = co_await sales;
    model.recentStockEntries = co_await entries;
    co_return model;
}

}  // namespace dashboard
