#include "features/reports/data/datasources/inventory_valuation_local_datasource.h"
#include "features/reports/data/datasources/profit_report_local_datasource.h"
#include "features/reports/data/datasources/sales_report_local_datasource.h"
#include "features/reports/presentation/cubit/inventory_valuation_cubit.h"
#include "features/reports/presentation/cubit/low_stock_cubit.h"
#include "features/reports/presentation/cubit/profit_report_cubit.h"
#include "features/reports/presentation/cubit/sales_report_cubit.h"
#include "features/reports/presentation/cubit/stock_movement_cubit.h"
#include "reports_data_fixture.h"
#include "support/test_env.h"

#include <QCoro/QCoroFuture>
#include <QPromise>

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <deque>
#include <mutex>

using namespace reports;

namespace {

// A holder over plain numbers whose every fetch waits until the test answers it.
class PendingCubit : public BaseReportCubit<QList<int>> {
public:
    PendingCubit() : BaseReportCubit(ReportsDataFixture::clock()) {}

    QCoro::Task<QList<int>> fetchData(ReportFilterState filters) override {
        seen.append(filters);
        auto promise = std::make_shared<QPromise<QList<int>>>();
        promise->start();
        pending.push_back(promise);
        auto future = promise->future();
        co_return co_await future;
    }
    bool isEmptyResult(const QList<int>& data) const override { return data.isEmpty(); }

    // Answers the index-th fetch still waiting.
    void answer(std::size_t index, QList<int> rows) {
        pending[index]->addResult(rows);
        pending[index]->finish();
    }
    void fail(std::size_t index, const char* what) {
        pending[index]->setException(std::make_exception_ptr(std::runtime_error(what)));
        pending[index]->finish();
    }

    QList<ReportFilterState> seen;
    std::vector<std::shared_ptr<QPromise<QList<int>>>> pending;
};

}  // namespace

TEST(BaseReportCubitTest, FreshHolderStartsInitialWithDefaultFilters) {
    PendingCubit cubit;
    EXPECT_EQ(cubit.state().status, ReportStatus::initial);
    EXPECT_FALSE(cubit.state().data.has_value());
    EXPECT_FALSE(cubit.state().errorMessage.has_value());
    EXPECT_EQ(cubit.state().filters, ReportFilterState::initial(ReportsDataFixture::now()));
}

TEST(BaseReportCubitTest, FailureAfterSuccessShowsErrorAndKeepsTheRows) {
    PendingCubit cubit;
    cubit.load();
    EXPECT_EQ(cubit.state().status, ReportStatus::loading);
    cubit.answer(0, {1, 2});
    ASSERT_TRUE(TestEnv::waitUntil([&] { return cubit.state().status == ReportStatus::loaded; }));

    cubit.refresh();
    cubit.fail(1, "disk I/O error");
    ASSERT_TRUE(TestEnv::waitUntil([&] { return cubit.state().status == ReportStatus::error; }));
    EXPECT_EQ(cubit.state().errorMessage, QStringLiteral("disk I/O error"));
    EXPECT_EQ(cubit.state().data, (QList<int>{1, 2}));

    // A filter change clears the message but shows the old status and rows until it loads.
    cubit.updateSearch(QStringLiteral("x"));
    EXPECT_FALSE(cubit.state().errorMessage.has_value());
    cubit.answer(2, {});
    ASSERT_TRUE(TestEnv::waitUntil([&] { return cubit.state().status == ReportStatus::empty; }));
    EXPECT_EQ(cubit.state().data, QList<int>{});
}

TEST(BaseReportCubitTest, AnAnswerOfAReplacedLoadIsDropped) {
    for (const bool olderFirst : {true, false}) {
        SCOPED_TRACE(olderFirst ? "older answers first" : "newer answers first");
        PendingCubit cubit;
        cubit.load();
        cubit.updateSearch(QStringLiteral("tea"));
        ASSERT_EQ(cubit.pending.size(), 2u);
        EXPECT_EQ(cubit.seen[1].searchQuery, QStringLiteral("tea"));
        if (olderFirst) {
            cubit.answer(0, {1});
            TestEnv::flushEvents();
            EXPECT_EQ(cubit.state().status, ReportStatus::loading);
            cubit.answer(1, {2});
        } else {
            cubit.answer(1, {2});
            ASSERT_TRUE(TestEnv::waitUntil([&] { return cubit.state().status == ReportStatus::loaded; }));
            cubit.answer(0, {1});
        }
        TestEnv::flushEvents();
        EXPECT_EQ(cubit.state().status, ReportStatus::loaded);
        EXPECT_EQ(cubit.state().data, QList<int>{2});
    }
}

TEST(BaseReportCubitTest, ClosedHolderEmitsNothingWhenItsLoadFinishes) {
    PendingCubit cubit;
    cubit.load();
    int emitted = 0;
    QObject::connect(&cubit, &CubitBase::stateChanged, [&] { ++emitted; });
    cubit.close();
    cubit.answer(0, {1});
    TestEnv::flushEvents();
    EXPECT_EQ(emitted, 0);
    EXPECT_EQ(cubit.state().status, ReportStatus::loading);
}

class ReportCubitTest : public ReportsDataFixture {
protected:
    template <typename Cubit>
    void waitIdle(Cubit& cubit) {
        ASSERT_TRUE(TestEnv::waitUntil([&] { return cubit.state().status != ReportStatus::loading; }));
    }
};

TEST_F(ReportCubitTest, ValuationFilterAlwaysWritesTheCategoryKeyAndGoesBackToPageOne) {
    auto datasource = std::make_shared<InventoryValuationLocalDatasource>(db.shared());
    InventoryValuationCubit cubit(datasource, clock());
    TestEnv::wait(cubit.changePage(3));
    const ReportFilterState before = cubit.state().filters;

    TestEnv::wait(cubit.updateExtraFilter(QStringLiteral("supplierId"), QStringLiteral("7")));
    EXPECT_EQ(cubit.page(), 1);
    EXPECT_EQ(cubit.state().filters.extraValue(QStringLiteral("categoryId")), QStringLiteral("7"));
    EXPECT_FALSE(cubit.state().filters.extraValue(QStringLiteral("supplierId")).has_value());
    EXPECT_EQ(before.extra.size(), 1);

    // The period keeps the page of reports without a date filter.
    TestEnv::wait(cubit.changePage(2));
    TestEnv::wait(cubit.updateDateRange(ReportDateRange::today(now())));
    EXPECT_EQ(cubit.page(), 2);
}

TEST_F(ReportCubitTest, SortTogglesAndResetClearsSortAndPage) {
    auto datasource = std::make_shared<ProfitReportLocalDatasource>(db.shared());
    ProfitReportCubit cubit(datasource, clock());
    TestEnv::wait(cubit.changePage(4));
    TestEnv::wait(cubit.changeSort(QStringLiteral("cost")));
    EXPECT_EQ(cubit.sortKey(), QStringLiteral("cost"));
    EXPECT_TRUE(cubit.ascending());
    EXPECT_EQ(cubit.page(), 1);
    TestEnv::wait(cubit.changeSort(QStringLiteral("cost")));
    EXPECT_FALSE(cubit.ascending());
    TestEnv::wait(cubit.changeSort(QStringLiteral("cost")));
    EXPECT_TRUE(cubit.ascending());
    TestEnv::wait(cubit.changeSort(QStringLiteral("profit")));
    TestEnv::wait(cubit.changeSort(QStringLiteral("profit")));
    EXPECT_FALSE(cubit.ascending());

    // The profit report takes the caller's key and keeps the page; its period goes back to 1.
    TestEnv::wait(cubit.changePage(2));
    TestEnv::wait(cubit.updateExtraFilter(QStringLiteral("anything"), QStringLiteral("v")));
    EXPECT_EQ(cubit.page(), 2);
    EXPECT_EQ(cubit.state().filters.extraValue(QStringLiteral("anything")), QStringLiteral("v"));
    TestEnv::wait(cubit.updateDateRange(ReportDateRange::today(now())));
    EXPECT_EQ(cubit.page(), 1);

    TestEnv::wait(cubit.changePage(5));
    int emitted = 0;
    QObject::connect(&cubit, &CubitBase::stateChanged, [&] { ++emitted; });
    TestEnv::wait(cubit.resetFilters());
    EXPECT_EQ(cubit.page(), 1);
    EXPECT_FALSE(cubit.sortKey().has_value());
    EXPECT_TRUE(cubit.ascending());
    EXPECT_EQ(cubit.state().filters, filters());
    EXPECT_EQ(emitted, 3);  // the new filters, loading, the result
    EXPECT_EQ(cubit.state().status, ReportStatus::empty);
}

TEST_F(ReportCubitTest, SupplierHoldersKeepTheirPageOverPeriodsAndMovementResetsIt) {
    LowStockCubit low(std::make_shared<LowStockLocalDatasource>(db.shared()), clock());
    TestEnv::wait(low.changePage(2));
    TestEnv::wait(low.updateDateRange(ReportDateRange::yesterday(now())));
    EXPECT_EQ(low.page(), 2);
    TestEnv::wait(low.updateExtraFilter(QStringLiteral("categoryId"), QStringLiteral("s1")));
    EXPECT_EQ(low.page(), 1);
    EXPECT_EQ(low.state().filters.extraValue(QStringLiteral("supplierId")), QStringLiteral("s1"));

    StockMovementCubit movement(std::make_shared<StockMovementLocalDatasource>(db.shared()), clock());
    TestEnv::wait(movement.changePage(3));
    TestEnv::wait(movement.updateDateRange(ReportDateRange::yesterday(now())));
    EXPECT_EQ(movement.page(), 1);
}

namespace {

// Every statement the connection starts, as written.
class StatementLog {
public:
    explicit StatementLog(DatabaseService& service) : service_(service) {
        TestEnv::wait(service_.run([this](SQLite::Database& db) {
            sqlite3_trace_v2(db.getHandle(), SQLITE_TRACE_STMT, &StatementLog::trace, this);
        }));
    }
    ~StatementLog() {
        TestEnv::wait(
            service_.run([](SQLite::Database& db) { sqlite3_trace_v2(db.getHandle(), 0, nullptr, nullptr); }));
    }
    QStringList take() {
        std::lock_guard lock(mutex_);
        return std::exchange(statements_, {});
    }

private:
    static int trace(unsigned, void* self, void* statement, void*) {
        auto* log = static_cast<StatementLog*>(self);
        const QString sql = QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
        // The search indexes read their own tables and the file's version through statements of
        // their own.
        if (sql.contains(QStringLiteral("sale_search_")) || sql.contains(QStringLiteral("product_search_")) ||
            sql.contains(QStringLiteral(".data_version")))
            return 0;
        std::lock_guard lock(log->mutex_);
        log->statements_ << sql;
        return 0;
    }

    DatabaseService& service_;
    std::mutex mutex_;
    QStringList statements_;
};

}  // namespace

TEST_F(ReportCubitTest, SalesPageAndSortWithUnchangedFiltersRunOnlyCountAndRows) {
    addProduct("p1", "Tea", "T1", 1, 2, 10);
    for (int i = 0; i < 25; ++i) {
        const std::string id = "S-" + std::to_string(100 + i);
        addSale(id, "2025-03-04 10:" + std::to_string(10 + i) + ":00", 10 + i, 0, 0, "completed", "cash",
                i % 2 ? "Amal" : "Badr");
        addSaleLine(id, "p1", 1, 2);
    }
    SalesReportCubit cubit(std::make_shared<SalesReportLocalDatasource>(db.shared()), clock());
    StatementLog log(db.service());
    TestEnv::wait(cubit.load());
    EXPECT_EQ(log.take().size(), 2);  // days (the summary and the count are their sums), rows
    ASSERT_EQ(cubit.state().status, ReportStatus::loaded);
    EXPECT_EQ(cubit.state().data->rows.size(), 20);
    const double revenue = cubit.state().data->summary.revenue;

    TestEnv::wait(cubit.changePage(2));
    QStringList statements = log.take();
    ASSERT_EQ(statements.size(), 2);
    EXPECT_TRUE(statements[0].startsWith(QStringLiteral("SELECT COUNT(*) AS total FROM sales s")));
    EXPECT_TRUE(statements[1].contains(QStringLiteral("LIMIT ? OFFSET ?")));
    EXPECT_EQ(cubit.state().data->rows.size(), 5);
    EXPECT_EQ(cubit.state().data->total, 25);
    EXPECT_EQ(cubit.state().data->summary.revenue, revenue);
    EXPECT_EQ(cubit.state().data->trend.size(), 1);

    TestEnv::wait(cubit.changeSort(QStringLiteral("cashier")));
    EXPECT_EQ(log.take().size(), 2);
    EXPECT_EQ(cubit.page(), 1);
    EXPECT_EQ(cubit.state().data->rows.first().cashier, QStringLiteral("Amal"));

    TestEnv::wait(cubit.changePage(3));
    EXPECT_EQ(log.take().size(), 2);
    EXPECT_EQ(cubit.state().status, ReportStatus::empty);

    // A changed filter goes through a full load again; a search first asks how many sales
    // it matches.
    TestEnv::wait(cubit.updateSearch(QStringLiteral("s-11")));
    EXPECT_EQ(log.take().size(), 3);
    EXPECT_EQ(cubit.page(), 1);
    EXPECT_EQ(cubit.state().data->total, 10);
}
