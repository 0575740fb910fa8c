#include "sales_fixture.h"

#include "features/sale_history/presentation/cubit/sales_history_cubit.h"
#include "support/test_env.h"

#include <QFuture>
#include <QSemaphore>

#include <SQLiteCpp/Database.h>

using namespace sale_history;

namespace {

// "Now" is fixed mid-month so that this month's sales do not depend on the day the tests run.
const QDateTime kNow(QDate(2026, 5, 14), QTime(15, 30));

class SalesHistoryState : public SalesFixture {
protected:
    SalesHistoryCubit& cubit() {
        if (!cubit_) cubit_ = std::make_unique<SalesHistoryCubit>(datasource, [] { return kNow; });
        return *cubit_;
    }
    const SalesHistoryLoaded& loaded() {
        const auto* state = std::get_if<SalesHistoryLoaded>(&cubit().state());
        EXPECT_NE(state, nullptr);
        static const SalesHistoryLoaded none;
        return state ? *state : none;
    }
    void load() { TestEnv::wait(cubit().loadSales()); }
    // Every loaded state from now on, as emitted.
    void recordLoaded(QList<SalesHistoryLoaded>& shown) {
        QObject::connect(&cubit(), &CubitBase::stateChanged, [this, &shown] {
            if (const auto* state = std::get_if<SalesHistoryLoaded>(&cubit().state())) shown.append(*state);
        });
    }
    // Until a search's count and figures, which follow its page, are in.
    void waitForFigures() {
        EXPECT_TRUE(TestEnv::waitUntil([&] { return !cubit().isReading(); }));
    }
    // n sales this month, one a day apart; sale i totals i.
    void seedThisMonth(int n) {
        for (int i = 1; i <= n; ++i)
            addSale("S" + std::to_string(100 + i), stamp(QDateTime(QDate(2026, 5, 1), QTime(8, 0)).addSecs(i * 3600)),
                    i);
    }
    QStringList ids(const QList<SaleModel>& sales) {
        QStringList out;
        for (const SaleModel& sale : sales) out << sale.saleId;
        return out;
    }

    std::unique_ptr<SalesHistoryCubit> cubit_;
};

TEST_F(SalesHistoryState, NoSalesGiveOneEmptyPageAndTheZeroSummary) {
    EXPECT_TRUE(std::holds_alternative<SalesHistoryInitial>(cubit().state()));
    TestEnv::wait(cubit().search("x"));  // ignored before the load
    EXPECT_TRUE(std::holds_alternative<SalesHistoryInitial>(cubit().state()));
    load();
    EXPECT_TRUE(loaded().totalSales == 0);
    EXPECT_EQ(loaded().totalPages(), 1);
    EXPECT_TRUE(loaded().pagedSales().isEmpty());
    EXPECT_EQ(loaded().summary.totalOrders, 0);
    EXPECT_DOUBLE_EQ(loaded().summary.avgOrderValue, 0);
}

TEST_F(SalesHistoryState, FirstLoadListsThisMonthNewestFirstAndPagesByTen) {
    seedThisMonth(25);
    addSale("april", "2026-04-30 23:59:59", 1000);
    addSale("june", "2026-06-01 00:00:01", 1000);
    load();
    EXPECT_EQ(loaded().totalSales, 25);
    EXPECT_EQ(loaded().pagedSales().first().saleId, "S125");
    EXPECT_EQ(loaded().totalPages(), 3);
    EXPECT_DOUBLE_EQ(loaded().summary.totalRevenue, 325);

    TestEnv::wait(cubit().goToPage(3));
    EXPECT_EQ(loaded().currentPage, 3);
    EXPECT_EQ(ids(loaded().pagedSales()), QStringList({"S105", "S104", "S103", "S102", "S101"}));
    for (int page : {4, 0, -1}) {
        TestEnv::wait(cubit().goToPage(page));
        EXPECT_EQ(loaded().currentPage, 3) << page;
    }
    TestEnv::wait(cubit().setDateRangeFilter(DateRangeFilter::custom));
    EXPECT_EQ(loaded().totalSales, 27);
    EXPECT_EQ(loaded().pagedSales().first().saleId, "june");
}

TEST_F(SalesHistoryState, AverageIsNotRounded) {
    addSale("a", "2026-05-02 10:00:00", 30);
    addSale("b", "2026-05-03 10:00:00", 30, {{"p1", 2, 1}, {"p1", 3, 1}});
    addSale("c", "2026-05-04 10:00:00", 40);
    load();
    const SalesSummaryModel& summary = loaded().summary;
    EXPECT_DOUBLE_EQ(summary.totalRevenue, 100);
    EXPECT_EQ(summary.totalOrders, 3);
    EXPECT_EQ(summary.totalItems, 4);
    EXPECT_EQ(summary.totalQuantity, 7);
    EXPECT_DOUBLE_EQ(summary.avgOrderValue, 100.0 / 3);
}

TEST_F(SalesHistoryState, SortTogglesTheCurrentColumnAndStartsANewOneAscending) {
    addSale("b", "2026-05-02 10:00:00", 30);
    addSale("a", "2026-05-03 10:00:00", 10);
    addSale("C", "2026-05-04 10:00:00", 20);
    load();
    struct Step {
        SortColumn column;
        SortDirection direction;
        QStringList order;
    };
    const Step steps[] = {
        {SortColumn::dateTime, SortDirection::ascending, {"b", "a", "C"}},
        {SortColumn::totalAmount, SortDirection::ascending, {"a", "C", "b"}},
        {SortColumn::totalAmount, SortDirection::descending, {"b", "C", "a"}},
        {SortColumn::totalAmount, SortDirection::ascending, {"a", "C", "b"}},
        {SortColumn::saleId, SortDirection::ascending, {"C", "a", "b"}},  // code unit order
    };
    for (const Step& step : steps) {
        TestEnv::wait(cubit().sortBy(step.column));
        EXPECT_EQ(loaded().sortColumn, step.column);
        EXPECT_EQ(loaded().sortDirection, step.direction);
        EXPECT_EQ(ids(loaded().pagedSales()), step.order);
    }
}

TEST_F(SalesHistoryState, FiltersClearTheSelectionAndPageWhileSortAndPagingKeepIt) {
    seedThisMonth(15);
    addProduct("p2", "Dark Chocolate bar");
    addSale("choc", "2026-05-10 10:00:00", 3, {{"p2", 1, 3}}, "'card'");
    load();
    const SaleModel chosen = loaded().pagedSales()[3];

    TestEnv::wait(cubit().goToPage(2));
    cubit().selectSale(chosen);
    EXPECT_EQ(loaded().currentPage, 2);
    TestEnv::wait(cubit().sortBy(SortColumn::totalAmount));
    EXPECT_EQ(loaded().currentPage, 1);
    ASSERT_TRUE(loaded().selectedSale);
    EXPECT_EQ(loaded().selectedSale->saleId, chosen.saleId);
    TestEnv::wait(cubit().goToPage(2));
    EXPECT_TRUE(loaded().selectedSale);

    TestEnv::wait(cubit().search("CHOCOLATE"));
    EXPECT_FALSE(loaded().selectedSale);
    EXPECT_EQ(loaded().currentPage, 1);
    EXPECT_EQ(ids(loaded().pagedSales()), QStringList({"choc"}));
    EXPECT_TRUE(loaded().filters.hasActiveFilters());
    TestEnv::wait(cubit().search("k c"));  // a blank inside a product name
    EXPECT_EQ(ids(loaded().pagedSales()), QStringList({"choc"}));
    TestEnv::wait(cubit().search("s11"));  // part of a sale id, any case
    waitForFigures();
    EXPECT_EQ(loaded().totalSales, 6);

    TestEnv::wait(cubit().resetFilters());
    EXPECT_FALSE(loaded().filters.hasActiveFilters());
    EXPECT_EQ(loaded().totalSales, 16);
    EXPECT_EQ(loaded().sortColumn, SortColumn::totalAmount);  // the sort stays

    TestEnv::wait(cubit().setPaymentMethod(PaymentMethod::card));
    EXPECT_EQ(ids(loaded().pagedSales()), QStringList({"choc"}));
    TestEnv::wait(cubit().setPaymentMethod(std::nullopt));
    EXPECT_EQ(loaded().totalSales, 16);
    EXPECT_FALSE(loaded().filters.hasActiveFilters());
}

TEST_F(SalesHistoryState, RefreshKeepsFiltersAndSortButDropsTheSelection) {
    seedThisMonth(3);
    load();
    TestEnv::wait(cubit().sortBy(SortColumn::totalAmount));
    TestEnv::wait(cubit().search("S102"));
    cubit().selectSale(loaded().pagedSales().first());
    addSale("S1020", "2026-05-12 10:00:00", 8);
    TestEnv::wait(cubit().refresh());
    EXPECT_EQ(loaded().filters.searchQuery, "S102");
    EXPECT_EQ(ids(loaded().pagedSales()), QStringList({"S102", "S1020"}));
    EXPECT_EQ(loaded().sortColumn, SortColumn::totalAmount);
    EXPECT_FALSE(loaded().selectedSale);

    TestEnv::wait(cubit().loadSales());  // a retry starts from the defaults
    EXPECT_EQ(loaded().filters, kDefaultFilters);
    EXPECT_EQ(loaded().sortColumn, SortColumn::dateTime);
}

TEST_F(SalesHistoryState, AFailedLoadShowsTheDataLayersMessage) {
    addSale("bad", "2026-05-10 not a time", 4);  // within this month as a text
    load();
    const auto* error = std::get_if<SalesHistoryError>(&cubit().state());
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->message.contains("created_at"));
    TestEnv::wait(cubit().goToPage(1));  // ignored
    EXPECT_TRUE(std::holds_alternative<SalesHistoryError>(cubit().state()));
}

TEST_F(SalesHistoryState, ALoadFinishingAfterCloseEmitsNothing) {
    seedThisMonth(2);
    // Held, so the answer cannot come before the close.
    QSemaphore gate;
    QFuture<void> busy = db.service().run([&gate](SQLite::Database&) { gate.acquire(); });
    auto task = cubit().loadSales();
    EXPECT_TRUE(std::holds_alternative<SalesHistoryLoading>(cubit().state()));
    cubit().close();
    gate.release();
    TestEnv::wait(busy);
    TestEnv::wait(std::move(task));
    EXPECT_TRUE(std::holds_alternative<SalesHistoryLoading>(cubit().state()));
}

TEST_F(SalesHistoryState, QuickChangesShowOnlyTheLatestAnswer) {
    seedThisMonth(25);
    load();
    QList<SalesHistoryLoaded> shown;
    recordLoaded(shown);
    cubit().selectSale(loaded().pagedSales().first());
    auto first = cubit().search("S10");
    auto second = cubit().search("S11");
    auto page = cubit().goToPage(2);  // the pages of "S11" are not counted yet: ignored
    auto sort = cubit().sortBy(SortColumn::totalAmount);
    EXPECT_TRUE(cubit().isReading());
    TestEnv::wait(std::move(first));
    TestEnv::wait(std::move(second));
    TestEnv::wait(std::move(page));
    TestEnv::wait(std::move(sort));
    waitForFigures();
    // The selection, then the one answer of the latest change: its page, then its figures.
    ASSERT_EQ(shown.size(), 3);
    EXPECT_TRUE(shown[1].figuresPending);
    EXPECT_EQ(shown[1].totalSales, 0);
    EXPECT_FALSE(shown.last().figuresPending);
    for (const SalesHistoryLoaded& state : {shown[1], shown[2]}) {
        EXPECT_EQ(state.filters.searchQuery, "S11");
        EXPECT_EQ(state.sortColumn, SortColumn::totalAmount);
        EXPECT_EQ(state.currentPage, 1);
        EXPECT_EQ(ids(state.pagedSales()).first(), "S110");
        EXPECT_FALSE(state.selectedSale);  // a search drops it, though a sort came after
    }
    EXPECT_EQ(shown.last().totalSales, 10);
}

// A search's figures follow its page and stay through a sort; new filters drop them, so the
// figures shown are always those of the filters shown.
TEST_F(SalesHistoryState, ASearchsFiguresFollowItsPageAndNewFiltersDropThem) {
    seedThisMonth(25);
    load();
    QList<SalesHistoryLoaded> shown;
    recordLoaded(shown);
    TestEnv::wait(cubit().search("S12"));
    waitForFigures();
    TestEnv::wait(cubit().sortBy(SortColumn::totalAmount));
    ASSERT_EQ(shown.size(), 3);
    EXPECT_TRUE(shown[0].figuresPending);
    EXPECT_EQ(ids(shown[0].pagedSales()).first(), "S125");
    for (const SalesHistoryLoaded& state : {shown[1], shown[2]}) {
        EXPECT_FALSE(state.figuresPending);
        EXPECT_EQ(state.totalSales, 6);  // S120 to S125
        EXPECT_EQ(state.summary.totalRevenue, 20 + 21 + 22 + 23 + 24 + 25);
    }
    EXPECT_EQ(ids(shown[2].pagedSales()).first(), "S120");

    shown.clear();
    TestEnv::wait(cubit().search("S11"));  // its figures are asked for behind this answer
    TestEnv::wait(cubit().resetFilters());
    waitForFigures();
    for (const SalesHistoryLoaded& state : shown)
        EXPECT_TRUE(state.filters.searchQuery.isEmpty() || state.figuresPending) << state.totalSales;
    EXPECT_EQ(loaded().totalSales, 25);
    EXPECT_FALSE(loaded().figuresPending);
}

TEST_F(SalesHistoryState, DateFiltersKeepSalesOnTheirBounds) {
    const QDateTime midnight(QDate(2026, 3, 1), QTime(0, 0));
    const QDateTime dayBefore(QDate(2026, 2, 28), QTime(12, 0));
    const QDateTime dayAfter(QDate(2026, 3, 1), QTime(12, 0));
    const QDateTime now(QDate(2026, 3, 10), QTime(9, 15, 30));
    struct Case {
        const char* name;
        QDateTime saleAt;
        DateRangeFilter filter;
        QDateTime now;
        bool passes;
    };
    const Case cases[] = {
        {"midnight, today of the earlier day", midnight, DateRangeFilter::today, dayBefore, false},
        {"last second of the day, today", midnight.addSecs(-1), DateRangeFilter::today, dayBefore, true},
        {"midnight, today of the later day", midnight, DateRangeFilter::today, dayAfter, true},
        // A day's midnight belongs to that day only, never also to the day before.
        {"midnight, yesterday of the later day", midnight, DateRangeFilter::yesterday, dayAfter, false},
        {"a second before midnight, yesterday of the later day", midnight.addSecs(-1), DateRangeFilter::yesterday,
         dayAfter, true},
        {"a second before midnight, today of the later day", midnight.addSecs(-1), DateRangeFilter::today, dayAfter,
         false},
        {"yesterday across a year end", QDateTime(QDate(2025, 12, 31), QTime(18, 0)), DateRangeFilter::yesterday,
         QDateTime(QDate(2026, 1, 1), QTime(8, 0)), true},
        // Seven whole calendar days: six days before today's midnight through today's end.
        {"last 7 days, first midnight", QDateTime(QDate(2026, 3, 4), QTime(0, 0)), DateRangeFilter::last7Days, now,
         true},
        {"last 7 days, a second earlier", QDateTime(QDate(2026, 3, 3), QTime(23, 59, 59)), DateRangeFilter::last7Days,
         now, false},
        {"last 7 days, now", now, DateRangeFilter::last7Days, now, true},
        {"last 7 days, later today", QDateTime(QDate(2026, 3, 10), QTime(23, 59, 59)), DateRangeFilter::last7Days, now,
         true},
        {"last 7 days, tomorrow", QDateTime(QDate(2026, 3, 11), QTime(0, 0)), DateRangeFilter::last7Days, now, false},
        {"this month, first midnight", QDateTime(QDate(2026, 3, 1), QTime(0, 0)), DateRangeFilter::thisMonth, now,
         true},
        {"this month, last second before", QDateTime(QDate(2026, 2, 28), QTime(23, 59, 59)), DateRangeFilter::thisMonth,
         now, false},
        {"this month, next month's first midnight", QDateTime(QDate(2026, 4, 1), QTime(0, 0)),
         DateRangeFilter::thisMonth, now, false},
        {"this month in December runs into January", QDateTime(QDate(2027, 1, 1), QTime(0, 0, 1)),
         DateRangeFilter::thisMonth, QDateTime(QDate(2026, 12, 5), QTime(10, 0)), false},
        {"custom has no bounds", QDateTime(QDate(1999, 1, 1), QTime(0, 0)), DateRangeFilter::custom, now, true},
    };
    int n = 10;
    for (const Case& c : cases) {
        // One sale per case, found by its own id.
        const std::string id = "edge" + std::to_string(n++) + "x";
        addSale(id, stamp(c.saleAt), 1);
        ActiveFilters filters;
        filters.dateRangeFilter = c.filter;
        filters.searchQuery = QString::fromStdString(id);
        const auto page = TestEnv::wait(datasource->getSalesPage(
            pageQuery(filters, SortColumn::dateTime, SortDirection::descending, 1, c.now), true));
        ASSERT_TRUE(page.isSuccess()) << page.error().message.toStdString();
        EXPECT_EQ(page.data().totalSales, c.passes ? 1 : 0) << c.name;
    }
}

}  // namespace

namespace {

TEST_F(SalesHistoryState, StoredPaymentTextsFilterByTheMethodTheyReadAs) {
    addSale("upper", "2026-05-02 10:00:00", 1, {{"p1", 1, 1}}, "'CARD'");
    addSale("bank", "2026-05-03 10:00:00", 1, {{"p1", 1, 1}}, "'bank'");
    addSale("none", "2026-05-04 10:00:00", 1, {{"p1", 1, 1}}, "NULL");
    load();
    TestEnv::wait(cubit().setPaymentMethod(PaymentMethod::card));
    EXPECT_EQ(ids(loaded().pagedSales()), QStringList({"upper"}));
    TestEnv::wait(cubit().setPaymentMethod(PaymentMethod::cash));
    EXPECT_EQ(ids(loaded().pagedSales()), QStringList({"none", "bank"}));
    TestEnv::wait(cubit().setPaymentMethod(PaymentMethod::mixed));
    EXPECT_TRUE(loaded().totalSales == 0);
}

}  // namespace
