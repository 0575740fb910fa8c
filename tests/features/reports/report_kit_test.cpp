// The report kit: pagination, summary card columns, table bodies and headers, filters,
// pills, the workspace's chart placement and the hub chip.

#include "core/format/date_time_format.h"
#include "core/localization/localization.h"
#include "core/widgets/app_label.h"
#include "core/widgets/page_header.h"
#include "core/widgets/report_sub_nav_chip.h"
#include "features/reports/presentation/dialogs/custom_range_dialog.h"
#include "features/reports/presentation/widgets/report_chart_card.h"
#include "features/reports/presentation/widgets/report_data_table.h"
#include "features/reports/presentation/widgets/report_filter_bar.h"
#include "features/reports/presentation/widgets/report_kit_button.h"
#include "features/reports/presentation/widgets/report_pagination_bar.h"
#include "features/reports/presentation/widgets/report_pills.h"
#include "features/reports/presentation/widgets/report_states.h"
#include "features/reports/presentation/widgets/report_summary_cards.h"
#include "features/reports/presentation/widgets/report_workspace.h"
#include "support/test_env.h"

#include <QApplication>
#include <QTest>

#include <QCalendarWidget>

#include <gtest/gtest.h>

using namespace reports;

namespace {

struct Row {
    QString name;
    double amount = 0;
};

std::vector<ReportTableColumn<Row>> columns(bool sortableAmount = true) {
    return {
        {QStringLiteral("Name"), ReportColumnAlign::left, true, [](const Row& r) { return reportTextCell(r.name); }},
        {QStringLiteral("Amount"), ReportColumnAlign::right, sortableAmount,
         [](const Row& r) { return reportTextCell(QString::number(r.amount)); }},
        {QStringLiteral("Note"), ReportColumnAlign::center, false, [](const Row&) { return reportTextCell({}); }},
    };
}

}  // namespace

TEST(ReportPagination, VisiblePagesKeepFirstLastAndNeighbours) {
    struct Case {
        int current, total;
        std::vector<int> pages;
    };
    const std::vector<Case> cases = {
        {1, 1, {1}},         {2, 5, {1, 2, 3, 4, 5}},   {3, 6, {1, 2, 3, 4, 6}},
        {1, 12, {1, 2, 12}}, {6, 12, {1, 5, 6, 7, 12}}, {12, 12, {1, 11, 12}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReportPaginationBar::visiblePages(c.current, c.total), c.pages) << c.current << " of " << c.total;
    }
}

TEST(ReportPagination, ShowingTextAndButtonStates) {
    {
        ReportPaginationBar bar({1, 1, 0, 20, {}});
        EXPECT_EQ(ReportPaginationBar::shownRange(1, 0, 20), (std::array<int, 3>{0, 0, 0}));
        EXPECT_FALSE(bar.prevButton()->isEnabled());
        EXPECT_FALSE(bar.nextButton()->isEnabled());
        EXPECT_EQ(bar.summaryText(), "Showing 0 to 0 of 0 entries");
    }
    // The count of entries takes the plural of each language.
    const struct {
        const char* locale;
        int total;
        QString text;
    } texts[] = {
        {"en", 1, "Showing 1 to 1 of 1 entry"},
        {"en", 45, "Showing 41 to 45 of 45 entries"},
        {"ar", 1, QString::fromUtf8("عرض 1 إلى 1 من سجل واحد")},
        {"ar", 2, QString::fromUtf8("عرض 1 إلى 2 من سجلين")},
        {"ar", 3, QString::fromUtf8("عرض 1 إلى 3 من 3 سجلات")},
        {"ar", 45, QString::fromUtf8("عرض 41 إلى 45 من 45 سجلًا")},
        {"ar", 200, QString::fromUtf8("عرض 41 إلى 60 من 200 سجل")},
    };
    for (const auto& t : texts) {
        Localization::instance().setLocale(QString::fromLatin1(t.locale));
        ReportPaginationBar shown({t.total > 40 ? 3 : 1, (t.total + 19) / 20, t.total, 20, {}});
        EXPECT_EQ(shown.summaryText(), t.text) << t.locale << " " << t.total;
    }
    Localization::instance().setLocale(QStringLiteral("en"));
    EXPECT_EQ(ReportPaginationBar::shownRange(3, 45, 20), (std::array<int, 3>{41, 45, 45}));

    std::vector<int> asked;
    ReportPaginationBar bar({3, 6, 120, 20, [&](int p) { asked.push_back(p); }});
    QStringList labels;
    for (ReportKitButton* b : bar.pageButtons()) labels << b->text();
    EXPECT_EQ(labels, QStringList({"1", "2", "3", "4", "6"}));
    EXPECT_TRUE(bar.pageButtons()[2]->isSelected());
    EXPECT_TRUE(bar.pageButtons()[2]->isEnabled());
    bar.prevButton()->click();
    bar.nextButton()->click();
    bar.pageButtons()[4]->click();
    EXPECT_EQ(asked, (std::vector<int>{2, 4, 6}));
}

TEST(ReportPagination, ButtonMayRebuildTheBarFromItsOwnClick) {
    auto* bar = new ReportPaginationBar({1, 3, 60, 20, {}});
    bar->setOptions({1, 3, 60, 20, [bar](int p) { bar->setOptions({p, 3, 60, 20, {}}); }});
    bar->nextButton()->click();
    EXPECT_TRUE(TestEnv::waitFor([&] { return bar->pageButtons()[1]->isSelected(); }));
    delete bar;
}

TEST(ReportSummaryCardsLayout, ColumnsFollowTheWidth) {
    for (auto [width, columns] : std::vector<std::pair<int, int>>{{899, 1}, {900, 2}, {1279, 2}, {1280, 4}}) {
        EXPECT_EQ(ReportSummaryCards::columnsForWidth(width), columns) << width;
    }
    std::vector<ReportSummaryCardData> cards;
    for (int i = 0; i < 5; ++i) cards.push_back({QStringLiteral("card %1").arg(i), QString::number(i)});
    ReportSummaryCards view(cards);
    view.resize(1280, view.heightForWidth(1280));
    view.show();
    TestEnv::flushEvents();
    const QList<QWidget*> w = view.cardWidgets();
    ASSERT_EQ(w.size(), 5);
    // Four on the first line, (1280 - 3 × 12) / 4 = 311 wide; the fifth alone below.
    EXPECT_EQ(w[0]->width(), 311);
    EXPECT_EQ(w[1]->x(), 323);
    EXPECT_EQ(w[3]->y(), w[0]->y());
    EXPECT_EQ(w[4]->x(), 0);
    EXPECT_EQ(w[4]->y(), w[0]->height() + 12);
    view.resize(899, view.heightForWidth(899));
    EXPECT_EQ(view.cardWidgets()[1]->x(), 0);
    EXPECT_EQ(view.cardWidgets()[0]->width(), 899);
}

TEST(ReportSummaryCardsLayout, LabelsAreUpperCased) {
    ReportSummaryCards view(
        std::vector<ReportSummaryCardData>{{QStringLiteral("Total revenue"), QStringLiteral("12")}});
    auto* label = view.findChild<AppLabel*>(QStringLiteral("cardLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "TOTAL REVENUE");
}

TEST(ReportTable, BodyPrecedenceErrorLoadingEmptyRows) {
    struct Case {
        bool error, loading;
        int rows;
        ReportDataTableBase::Body body;
    };
    const std::vector<Case> cases = {
        {true, true, 2, ReportDataTableBase::Body::error},
        {false, true, 2, ReportDataTableBase::Body::loading},
        {false, false, 0, ReportDataTableBase::Body::empty},
        {false, false, 2, ReportDataTableBase::Body::table},
    };
    for (const Case& c : cases) {
        ReportDataTable<Row>::Options o;
        o.columns = columns();
        for (int i = 0; i < c.rows; ++i) o.rows.append({QStringLiteral("r%1").arg(i), double(i)});
        o.hasError = c.error;
        o.isLoading = c.loading;
        ReportDataTable<Row> table(std::move(o));
        EXPECT_EQ(table.body(), c.body);
        if (c.body == ReportDataTableBase::Body::error) {
            auto* error = qobject_cast<ReportErrorState*>(table.bodyWidget());
            ASSERT_NE(error, nullptr);
            EXPECT_EQ(error->message(), trKey("reports.workspace.genericErrorMessage"));
        }
        if (c.body == ReportDataTableBase::Body::empty) {
            auto* empty = qobject_cast<ReportEmptyState*>(table.bodyWidget());
            ASSERT_NE(empty, nullptr);
            EXPECT_EQ(empty->message(), trKey("reports.workspace.noRecordsFound"));
        }
    }
}

TEST(ReportTable, ErrorBodyShowsTheMessageAndRetries) {
    int retries = 0;
    ReportDataTable<Row>::Options o;
    o.columns = columns();
    o.hasError = true;
    o.errorMessage = QStringLiteral("disk I/O error");
    o.onRetry = [&] { ++retries; };
    ReportDataTable<Row> table(std::move(o));
    auto* error = qobject_cast<ReportErrorState*>(table.bodyWidget());
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->message(), "disk I/O error");
    error->retryButton()->click();
    EXPECT_EQ(retries, 1);
}

TEST(ReportTable, HeadersTapOnlyWhenSortableAndSortGiven) {
    ReportDataTable<Row>::Options o;
    o.columns = columns();
    o.rows = {{QStringLiteral("a"), 1}};
    ReportDataTable<Row> table(o);
    for (int c = 0; c < 3; ++c) EXPECT_FALSE(table.isHeaderTappable(c)) << c;

    std::vector<int> sorted;
    o.onSort = [&](int c) { sorted.push_back(c); };
    o.sortColumnIndex = 1;
    o.sortAscending = false;
    table.setOptions(o);
    EXPECT_TRUE(table.isHeaderTappable(0));
    EXPECT_TRUE(table.isHeaderTappable(1));
    EXPECT_FALSE(table.isHeaderTappable(2));
    EXPECT_EQ(table.arrowColumn(), 1);
    EXPECT_FALSE(table.arrowAscending());
    table.resize(600, 300);
    table.show();
    TestEnv::flushEvents();
    for (QWidget* cell : table.headerCells()) QTest::mouseClick(cell, Qt::LeftButton, {}, cell->rect().center());
    EXPECT_EQ(sorted, (std::vector<int>{0, 1}));
}

TEST(ReportTable, SearchFieldSurvivesRebuildsAndReportsEveryKeystroke) {
    QStringList seen;
    auto* search = new ReportTableSearchField([&](const QString& t) { seen << t; }, QStringLiteral("Filter"));
    ReportDataTable<Row>::Options o;
    o.columns = columns();
    o.searchField = search;
    ReportDataTable<Row> table(o);
    o.searchField = nullptr;
    o.rows = {{QStringLiteral("a"), 1}};
    table.setOptions(o);
    EXPECT_EQ(table.searchField(), search);
    EXPECT_EQ(search->size(), QSize(220, 28));
    table.show();
    QTest::keyClicks(search, QStringLiteral("abc"));
    EXPECT_EQ(seen, QStringList({"a", "ab", "abc"}));
}

TEST(ReportTable, RowStyleMarksRows) {
    ReportDataTable<Row>::Options o;
    o.columns = columns();
    o.rows = {{QStringLiteral("plain"), 1}, {QStringLiteral("refund"), 2}};
    o.rowStyle = [](const Row& r) -> std::optional<DataRowStyle> {
        if (r.name != QLatin1String("refund")) return std::nullopt;
        return DataRowStyle{ThemeColor(&AppThemeColors::errorContainer, 0.2), ThemeColor(&AppThemeColors::error)};
    };
    ReportDataTable<Row> table(o);
    ASSERT_EQ(table.rowWidgets().size(), 2);
    table.resize(500, 200);
    table.show();
    TestEnv::waitForAnimations();
    const QImage image = table.rowWidgets()[1]->grab().toImage();
    const QImage plain = table.rowWidgets()[0]->grab().toImage();
    EXPECT_NE(image.pixelColor(image.width() - 4, 4), plain.pixelColor(plain.width() - 4, 4));
}

TEST(ReportFilters, SelectFilterAllEntryGivesNothing) {
    std::vector<std::optional<QString>> picked;
    ReportSelectFilter filter(
        QStringLiteral("Payment methods"), std::nullopt,
        {{QStringLiteral("cash"), QStringLiteral("Cash")}, {QStringLiteral("card"), QStringLiteral("Card")}},
        [&](std::optional<QString> v) { picked.push_back(v); });
    EXPECT_EQ(filter.comboBox()->currentText(), trKey("common.allLabel", {{"label", "Payment methods"}}));
    filter.pick(0);
    filter.pick(2);
    filter.setValue(QStringLiteral("card"));
    EXPECT_EQ(filter.comboBox()->currentIndex(), 2);
    filter.setValue(QStringLiteral("wire"));
    EXPECT_EQ(filter.comboBox()->currentIndex(), 0);
    ASSERT_EQ(picked.size(), 2u);
    EXPECT_EQ(picked[0], std::nullopt);
    EXPECT_EQ(picked[1], QStringLiteral("card"));
}

TEST(ReportFilters, DateDropdownOffersSevenPresetsThenACustomRangeAndReportsEveryPick) {
    const QDateTime before = QDateTime::currentDateTime();
    const ReportDateRange custom = ReportDateRange::custom(before.date().addDays(-3), before.date().addDays(-1));
    std::vector<ReportDateRange> ranges;
    int cleared = 0;
    ReportFilterBar bar(
        custom, [&](const ReportDateRange& r) { ranges.push_back(r); }, [&] { ++cleared; });
    DateRangeDropdown* dropdown = bar.dateDropdown();
    ASSERT_EQ(dropdown->count(), 8);
    EXPECT_EQ(dropdown->itemText(0), trKey("reports.workspace.rangeToday"));
    EXPECT_EQ(dropdown->itemText(4), trKey("reports.workspace.rangeLastMonth"));
    EXPECT_EQ(dropdown->itemText(5), trKey("reports.workspace.rangeThisYear"));
    EXPECT_EQ(dropdown->itemText(6), trKey("reports.workspace.rangeAllTime"));
    // A custom range shows its days in the last entry.
    EXPECT_EQ(dropdown->currentIndex(), 7);
    EXPECT_EQ(dropdown->itemText(7),
              trKey("reports.workspace.rangeCustomDays", {{"first", DateTimeFormat::date(custom.start.date())},
                                                          {"last", DateTimeFormat::date(custom.end.date())}}));
    EXPECT_EQ(bar.rangeFor(ReportDateRangePreset::custom), custom);

    bar.setDateRange(ReportDateRange::last7Days(before));
    EXPECT_EQ(dropdown->currentIndex(), 1);
    EXPECT_EQ(dropdown->itemText(7), trKey("reports.workspace.rangeCustomPick"));
    dropdown->pick(1);
    dropdown->pick(0);
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0].preset, ReportDateRangePreset::last7Days);
    EXPECT_GE(ranges[0].end, before);
    EXPECT_EQ(ranges[1].preset, ReportDateRangePreset::today);
    bar.clearButton()->click();
    EXPECT_EQ(cleared, 1);
}

TEST(ReportFilters, ACustomRangeIsWholeCalendarDaysChosenOnTwoCalendars) {
    const QDate today(2026, 3, 11);
    // Days given the wrong way round still make a period forward.
    const ReportDateRange range = ReportDateRange::custom(QDate(2026, 3, 9), QDate(2026, 2, 20));
    EXPECT_EQ(range.preset, ReportDateRangePreset::custom);
    EXPECT_EQ(range.startIso(), "2026-02-20 00:00:00");
    EXPECT_EQ(range.endIso(), "2026-03-09 23:59:59");

    CustomRangeDialog dialog(range.start.date(), range.end.date(), today);
    EXPECT_EQ(dialog.picked(), std::make_pair(QDate(2026, 2, 20), QDate(2026, 3, 9)));
    // Neither day after today; the last never before the first.
    EXPECT_EQ(dialog.lastCalendar()->maximumDate(), today);
    dialog.firstCalendar()->setSelectedDate(QDate(2026, 3, 10));
    EXPECT_EQ(dialog.lastCalendar()->minimumDate(), QDate(2026, 3, 10));
    EXPECT_EQ(dialog.picked().second, QDate(2026, 3, 10));

    const QDateTime now(today, QTime(15, 0));
    EXPECT_EQ(ReportDateRange::thisYear(now).startIso(), "2026-01-01 00:00:00");
    EXPECT_EQ(ReportDateRange::allTime(now).startIso(), "0001-01-01 00:00:00");
    EXPECT_EQ(ReportDateRange::allTime(now).end, now);
}

TEST(ReportPills, GenericToneByLowerCasedText) {
    struct Case {
        const char* text;
        ReportPillTone tone;
    };
    for (const Case& c : {Case{"Completed", ReportPillTone::success}, Case{"approved", ReportPillTone::success},
                          Case{"REJECTED", ReportPillTone::error}, Case{"cancelled", ReportPillTone::error},
                          Case{"pending", ReportPillTone::warning}, Case{"", ReportPillTone::warning}}) {
        EXPECT_EQ(ReportStatusPill::genericTone(QString::fromLatin1(c.text)), c.tone) << c.text;
    }
    std::unique_ptr<ReportStatusPill> pill(ReportStatusPill::generic(QStringLiteral("Completed")));
    EXPECT_EQ(pill->label(), "Completed");
    EXPECT_EQ(pill->backgroundColor(), AppTheme::colors().successSoftBackground);
    EXPECT_EQ(pill->foregroundColor(), AppTheme::colors().successSoftForeground);

    // Stored values are shown in the display language, not as stored.
    Localization::instance().setLocale(QStringLiteral("ar"));
    for (const char* stored : {"completed", "cash", "damaged", "Rejected"}) {
        std::unique_ptr<ReportStatusPill> arabic(ReportStatusPill::generic(QLatin1String(stored)));
        EXPECT_EQ(arabic->label(), trKey(QStringLiteral("documents.values.") + QString::fromLatin1(stored).toLower()));
        EXPECT_NE(arabic->label(), QLatin1String(stored));
    }
    Localization::instance().setLocale(QStringLiteral("en"));
}

TEST(ReportPills, StockStatusDotsAndMovementTypes) {
    struct StockCase {
        StockStatus status;
        ReportPillTone tone;
    };
    for (const StockCase& c :
         {StockCase{StockStatus::healthy, ReportPillTone::success},
          StockCase{StockStatus::low, ReportPillTone::warning}, StockCase{StockStatus::out, ReportPillTone::error}}) {
        std::unique_ptr<ReportStatusPill> dot(ReportStatusPill::stockStatus(c.status));
        EXPECT_TRUE(dot->isDotOnly());
        EXPECT_EQ(dot->sizeHint(), QSize(8, 8));
        EXPECT_EQ(dot->foregroundColor(), ReportStatusPill::foreground(c.tone).resolve());
    }
    struct MoveCase {
        StockMovementType type;
        const char* key;
        ReportPillTone tone;
    };
    for (const MoveCase& c :
         {MoveCase{StockMovementType::sale, "reports.workspace.movementSale", ReportPillTone::error},
          MoveCase{StockMovementType::purchase, "reports.workspace.movementPurchase", ReportPillTone::success},
          MoveCase{StockMovementType::adjustment, "reports.workspace.movementAdjustment", ReportPillTone::warning}}) {
        MovementTypePill pill(c.type);
        EXPECT_EQ(pill.label(), trKey(c.key));
        EXPECT_EQ(pill.backgroundColor(), ReportStatusPill::background(c.tone).resolve());
    }
}

TEST(ReportWorkspaceLayout, ChartBesideTableFrom1280Only) {
    EXPECT_TRUE(ReportWorkspace::chartBesideAt(1280, true, true));
    EXPECT_FALSE(ReportWorkspace::chartBesideAt(1279, true, true));
    EXPECT_FALSE(ReportWorkspace::chartBesideAt(1600, true, false));
    EXPECT_FALSE(ReportWorkspace::chartBesideAt(1600, false, true));

    const auto workspace = [](bool withChart) {
        ReportWorkspace::Options o;
        o.title = QStringLiteral("Title");
        o.breadcrumb = new ReportBreadcrumb(QStringLiteral("Sales"));
        o.actions = {new QWidget()};
        o.filterBar = new QWidget();
        o.summaryCards = new QWidget();
        if (withChart)
            o.chartCard = new ReportChartCard(QStringLiteral("Chart"), nullptr, new QWidget(), false, false, 100);
        ReportDataTable<Row>::Options t;
        t.columns = columns();
        o.table = new ReportDataTable<Row>(t);
        o.chartBesideTable = true;
        return std::make_unique<ReportWorkspace>(o);
    };
    auto wide = workspace(true);
    // The content column has 24 px margins on each side.
    wide->resize(1280 + 48 + 20, 900);
    wide->show();
    EXPECT_TRUE(TestEnv::waitFor([&] { return wide->isChartBeside(); }));
    EXPECT_EQ(wide->options().chartCard->y(), wide->options().table->y());
    wide->resize(1200, 900);
    TestEnv::flushEvents();
    EXPECT_FALSE(wide->isChartBeside());
    EXPECT_LT(wide->options().chartCard->y(), wide->options().table->y());

    auto tableOnly = workspace(false);
    tableOnly->resize(1500, 900);
    tableOnly->show();
    TestEnv::flushEvents();
    EXPECT_FALSE(tableOnly->isChartBeside());
}

TEST(ReportWorkspaceLayout, HeaderBandWrapsActionsBelow900) {
    auto* action = new QWidget();
    action->setFixedSize(80, 32);
    ReportHeaderBand band(QStringLiteral("Sales"), QStringLiteral("Sub"), new ReportBreadcrumb(QStringLiteral("Sales")),
                          {action});
    band.resize(899, 200);
    band.show();
    EXPECT_TRUE(TestEnv::waitFor([&] { return band.isNarrow(); }));
    EXPECT_GT(band.actionsArea()->y(), band.pageHeader()->y());
    band.resize(900, 200);
    TestEnv::flushEvents();
    EXPECT_FALSE(band.isNarrow());
    EXPECT_GT(band.actionsArea()->x(), band.pageHeader()->x());
}

TEST(ReportWorkspaceLayout, BreadcrumbNamesTheRootAndTheReport) {
    ReportBreadcrumb crumb(QStringLiteral("Profit"));
    EXPECT_EQ(crumb.rootText(), trKey("reports.workspace.breadcrumbRoot"));
    EXPECT_EQ(crumb.label(), "Profit");
}

TEST(ReportChartCardBody, LoadingBeatsEmptyBeatsChart) {
    auto* chart = new QWidget();
    ReportChartCard card(QStringLiteral("Trend"), nullptr, chart, true, true, 280);
    EXPECT_EQ(card.body(), ReportChartCard::Body::loading);
    EXPECT_EQ(card.bodyBox()->height(), 280);
    card.setState(false, true);
    EXPECT_EQ(card.body(), ReportChartCard::Body::empty);
    card.setState(false, false);
    EXPECT_EQ(card.body(), ReportChartCard::Body::chart);
}

TEST(ReportSubNavChipTest, TapReportsAlsoWhenSelected) {
    int taps = 0;
    ReportSubNavChip chip(QStringLiteral("Low stock"), true, [&] { ++taps; });
    chip.show();
    QTest::mouseClick(&chip, Qt::LeftButton);
    chip.setSelected(false);
    QTest::mouseClick(&chip, Qt::LeftButton);
    EXPECT_EQ(taps, 2);
    EXPECT_FALSE(chip.isSelected());
}
