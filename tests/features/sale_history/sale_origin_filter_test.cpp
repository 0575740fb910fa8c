// The till and shift filters of the sales history over a file holding two tills' sales and
// shifts, through the data source and through the page's own dropdowns.

#include "sale_origin_fixture.h"

#include "core/database/bound_statement.h"
#include "core/format/date_time_format.h"
#include "core/localization/localization.h"
#include "core/theme/app_theme.h"
#include "core/widgets/filter_dropdown.h"
#include "core/widgets/sale_origin_filters.h"
#include "core/widgets/screen_scale.h"
#include "features/sale_history/presentation/cubit/sales_history_cubit.h"
#include "features/sale_history/presentation/sections/sale_loaded_body.h"
#include "features/sale_history/presentation/widgets/sales_filters_bar.h"

#include "support/screenshots.h"
#include "support/test_env.h"

#include <QAbstractButton>

#include <set>

using namespace sale_history;

namespace {

std::set<QString> idsOf(const QList<SaleModel>& sales) {
    std::set<QString> ids;
    for (const SaleModel& sale : sales) ids.insert(sale.saleId);
    return ids;
}

class SaleOriginData : public SaleOriginFixture<SalesFixture> {};

TEST_F(SaleOriginData, EachTillAndShiftFilterKeepsItsSalesAndFigures) {
    seedTwoTills();
    struct Case {
        const char* name;
        SaleOrigin origin;
        std::optional<PaymentMethod> method;
        QString search;
        bool wholeDays;  // a range of whole days, which the kept day rows would otherwise answer
        std::set<QString> ids;
        double revenue;  // the completed sales'
        int refunded;
    };
    const Case cases[] = {
        {"every sale", {}, {}, {}, false, {"a1", "a2", "a3", "b1", "b2"}, 40, 1},
        {"every sale, whole days", {}, {}, {}, true, {"a1", "a2", "a3", "b1", "b2"}, 40, 1},
        {"this till", {thisTill, {}, false}, {}, {}, false, {"a1", "a2", "a3"}, 30, 1},
        {"this till, whole days", {thisTill, {}, false}, {}, {}, true, {"a1", "a2", "a3"}, 30, 1},
        {"the other till, whole days", {otherTill, {}, false}, {}, {}, true, {"b1", "b2"}, 10, 0},
        {"a closed shift", {{}, "S1", false}, {}, {}, true, {"a1"}, 10, 0},
        {"the open shift", {thisTill, "S2", false}, {}, {}, false, {"a2", "a3"}, 20, 1},
        {"this till's current shift", {{}, {}, true}, {}, {}, true, {"a2", "a3"}, 20, 1},
        {"the other till's current shift", {otherTill, {}, true}, {}, {}, false, {"b1"}, 7, 0},
        {"a till and another till's shift", {thisTill, "SB", false}, {}, {}, false, {}, 0, 0},
        {"a till and a method", {thisTill, {}, false}, PaymentMethod::card, {}, true, {"a2"}, 20, 0},
        {"a shift and a search", {{}, "S2", false}, {}, "crisps", true, {"a2"}, 20, 0},
        {"a till and a search", {otherTill, {}, false}, {}, "tea", true, {"b1", "b2"}, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SalesPageQuery query;
        query.origin = c.origin;
        query.paymentMethod = c.method;
        query.searchQuery = c.search;
        query.pageSize = 50;
        if (c.wholeDays) {
            query.from = QStringLiteral("2026-03-01 00:00:00");
            query.to = QStringLiteral("2026-03-06 23:59:59");
        }
        const auto page = TestEnv::wait(datasource->getSalesPage(query, true));
        ASSERT_TRUE(page.isSuccess()) << page.error().message.toStdString();
        EXPECT_EQ(idsOf(page.data().sales), c.ids);
        EXPECT_EQ(page.data().totalSales, int(c.ids.size()));
        EXPECT_DOUBLE_EQ(page.data().summary.totalRevenue, c.revenue);
        EXPECT_EQ(page.data().summary.refundedOrders, c.refunded);

        // A search's figures come apart from its page, the same.
        const auto figures = TestEnv::wait(datasource->getSalesFigures(query, {}));
        ASSERT_TRUE(figures.isSuccess());
        EXPECT_EQ(figures.data().totalSales, int(c.ids.size()));
        EXPECT_DOUBLE_EQ(figures.data().summary.totalRevenue, c.revenue);

        // The export reads the same sales.
        const auto batch = TestEnv::wait(datasource->getExportBatch(query, std::nullopt, 50));
        ASSERT_TRUE(batch.isSuccess());
        EXPECT_EQ(idsOf(batch.data().sales), c.ids);

        // Counted from the rows, as when the kept totals cannot be read, the figures agree.
        const SaleHistoryDatasource::Statement rows =
            SaleHistoryDatasource::Statements(query, false).summary(false, {});
        const int counted = TestEnv::wait(db.service().run([rows](SQLite::Database& connection) {
            const BoundStatement summary(connection, rows.sql, rows.args);
            return summary->executeStep() ? summary->getColumn("sales").getInt() : -1;
        }));
        EXPECT_EQ(counted, int(c.ids.size()));
    }
}

TEST_F(SaleOriginData, TheTillsAndTheirShiftsAreListedThisTillFirstAndNewestFirst) {
    seedTwoTills();
    const auto tills = TestEnv::wait(datasource->getTills());
    ASSERT_TRUE(tills.isSuccess()) << tills.error().message.toStdString();
    const std::vector<SaleOrigins::Till> expected{{thisTill, "T1", true}, {otherTill, "T2", false}};
    EXPECT_EQ(tills.data(), expected);

    const auto mine = TestEnv::wait(datasource->getShifts(thisTill, 10));
    ASSERT_TRUE(mine.isSuccess());
    ASSERT_EQ(mine.data().size(), 2u);
    EXPECT_EQ(mine.data()[0].id, "S2");
    EXPECT_EQ(mine.data()[0].number, 2);
    EXPECT_TRUE(mine.data()[0].open);
    EXPECT_EQ(mine.data()[1].id, "S1");
    EXPECT_EQ(mine.data()[1].number, 1);
    EXPECT_FALSE(mine.data()[1].open);
    EXPECT_EQ(mine.data()[1].openedAt, QDateTime(QDate(2026, 3, 2), QTime(8, 0)));

    const auto theirs = TestEnv::wait(datasource->getShifts(otherTill, 10));
    ASSERT_TRUE(theirs.isSuccess());
    ASSERT_EQ(theirs.data().size(), 1u);
    EXPECT_EQ(theirs.data()[0].id, "SB");
    EXPECT_EQ(theirs.data()[0].tillId, otherTill);
    EXPECT_EQ(TestEnv::wait(datasource->getShifts(thisTill, 1)).data().size(), 1u);
}

class SaleOriginPage : public SaleOriginFixture<SalesPageFixture> {
protected:
    SalesFiltersBar* bar() const { return loadedBody()->filtersBar(); }
    SaleOriginFilters* origin() const { return bar()->originFilters(); }
    const SalesHistoryLoaded& state() const { return std::get<SalesHistoryLoaded>(screen->cubit()->state()); }

    // Chooses the entry of that text in the dropdown's menu, as a click on it would.
    void choose(FilterDropdown* dropdown, const QString& text) {
        ASSERT_TRUE(TestEnv::waitUntil([this] { return !origin()->isReading(); }));
        dropdown->openMenu();
        for (const FilterDropdown::MenuEntry& entry : dropdown->menuEntries()) {
            if (entry.text != text) continue;
            dropdown->dispatch(entry.action);
            dropdown->closeMenu();
            waitForPage();
            return;
        }
        dropdown->closeMenu();
        QStringList texts;
        for (const FilterDropdown::MenuEntry& entry : dropdown->buildEntries()) texts << entry.text;
        FAIL() << "no entry " << text.toStdString() << " in " << texts.join(QStringLiteral(" | ")).toStdString();
    }
};

TEST_F(SaleOriginPage, TheDropdownsNarrowTheListAndItsFigures) {
    seedTwoTills();
    // The sales are of March 2026: the page is asked for every date.
    openPage();
    screen->cubit()->setDateRangeFilter(DateRangeFilter::custom);
    waitForPage();
    ASSERT_EQ(state().totalSales, 5);
    ASSERT_TRUE(TestEnv::waitUntil([this] { return !origin()->isReading(); }));
    QStringList tills;
    for (const DropdownItem& item : origin()->tillDropdown()->items()) tills << item.label;
    EXPECT_EQ(tills, QStringList({"All tills", "T1 (this till)", "T2"}));
    // The menu lists every till once, under the one heading for all of them.
    QStringList menu;
    for (const FilterDropdown::MenuEntry& entry : origin()->tillDropdown()->buildEntries()) menu << entry.text;
    EXPECT_EQ(menu, QStringList({"All tills", "T1 (this till)", "T2"}));

    struct Step {
        FilterDropdown* (SaleOriginFilters::*dropdown)() const;
        QString entry;
        std::set<QString> ids;
        double revenue;
    };
    const Step steps[] = {
        {&SaleOriginFilters::tillDropdown, "T2", {"b1", "b2"}, 10},
        {&SaleOriginFilters::shiftDropdown, "Current shift", {"b1"}, 7},
        {&SaleOriginFilters::tillDropdown, "T1 (this till)", {"a1", "a2", "a3"}, 30},
        {&SaleOriginFilters::shiftDropdown,
         "Shift 1 · " + DateTimeFormat::dateTime(QDateTime(QDate(2026, 3, 2), QTime(8, 0))),
         {"a1"},
         10},
        {&SaleOriginFilters::tillDropdown, "All tills", {"a1", "a2", "a3", "b1", "b2"}, 40},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.entry.toStdString());
        choose((origin()->*step.dropdown)(), step.entry);
        EXPECT_EQ(idsOf(state().pagedSales()), step.ids);
        EXPECT_EQ(state().totalSales, int(step.ids.size()));
        EXPECT_DOUBLE_EQ(state().summary.totalRevenue, step.revenue);
        EXPECT_EQ((origin()->*step.dropdown)()->buttonText(), step.entry);
    }

    // A till's filter counts as one: the reset goes back to every till.
    choose(origin()->tillDropdown(), "T2");
    EXPECT_TRUE(state().filters.hasActiveFilters());
    bar()->resetButton()->click();
    waitForPage();
    EXPECT_FALSE(state().filters.origin.any());
    // This month holds none of them: the empty page's bar shows every till.
    auto* shown = screen->findChild<SalesFiltersBar*>();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->originFilters()->tillDropdown()->buttonText(), "All tills");
}

// The page with a till and a shift chosen, the shift menu open, and a sale's details with its till.
TEST_F(SaleOriginPage, Screenshots) {
    const QString dir = Screenshots::directory();
    if (dir.isEmpty()) GTEST_SKIP() << "AMBREL_SCREENSHOT_DIR is not set";
    seedTwoTills();
    for (bool dark : {false, true}) {
        for (const QString& locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
            AppTheme::apply(dark, false);
            Localization::instance().setLocale(locale);
            ScreenScale::instance().setWindowSize(QSize(1548, 860));
            openPage(1500);
            if (Localization::instance().isRightToLeft()) window->setLayoutDirection(Qt::RightToLeft);
            screen->cubit()->setDateRangeFilter(DateRangeFilter::custom);
            waitForPage();
            choose(origin()->tillDropdown(), trKey("saleOrigin.thisTill", {{QStringLiteral("code"), "T1"}}));
            ASSERT_TRUE(TestEnv::waitUntil([this] { return !origin()->isReading(); }));
            origin()->shiftDropdown()->openMenu();
            TestEnv::waitForAnimations();
            ASSERT_TRUE(Screenshots::save(window.get(), dir, QStringLiteral("sales_till_shift_menu"), dark, locale));
            origin()->shiftDropdown()->closeMenu();
            choose(origin()->shiftDropdown(), trKey("saleOrigin.currentShift"));
            screen->cubit()->selectSale(state().pagedSales().first());
            TestEnv::waitForAnimations();
            ASSERT_TRUE(Screenshots::save(window.get(), dir, QStringLiteral("sales_till_shift"), dark, locale));
            window.reset();
            TestEnv::waitForAnimations();
        }
    }
    Screenshots::restoreDefaults();
}

}  // namespace
