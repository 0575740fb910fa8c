#include "dashboard_page_fixture.h"

#include "core/format/date_time_format.h"
#include "core/localization/localization.h"
#include "core/navigation/home_cubit.h"
#include "core/state/effective_settings.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/desktop_scrollable_table.h"
#include "features/dashboard/presentation/charts/dashboard_charts.h"
#include "features/dashboard/presentation/cubit/dashboard_cubit.h"
#include "features/dashboard/presentation/sections/business_insights_card.h"
#include "features/dashboard/presentation/sections/quick_actions_section.h"
#include "features/dashboard/presentation/sections/summary_cards.h"
#include "features/dashboard/presentation/tables/dashboard_tables.h"
#include "features/dashboard/presentation/theme/dashboard_theme_colors.h"
#include "features/dashboard/presentation/widgets/dashboard_components.h"
#include "support/test_env.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace dashboard;

namespace {

class DashboardPage : public ::testing::Test, public DashboardPageFixture {
protected:
    template <typename T>
    T* find() const {
        return screen->content()->findChild<T*>();
    }
    template <typename T>
    QList<T*> all() const {
        return screen->content()->findChildren<T*>();
    }

    SummaryCard* revenueCard() const { return all<SummaryCard>().value(0); }
};

// A widget at the given width, laid out.
template <typename T>
void layOut(T* widget, int width) {
    widget->resize(width, widget->heightForWidth(width) > 0 ? widget->heightForWidth(width) : 400);
    widget->show();
    TestEnv::flushEvents();
}

TEST_F(DashboardPage, EmptyDatabaseShowsZerosFlatChartsAndNoInsights) {
    openPage(1280);
    const DashboardState& state = screen->cubit()->state();
    ASSERT_TRUE(state.summary.has_value());

    const QList<ChartPlaceholder*> charts = all<ChartPlaceholder>();
    ASSERT_EQ(charts.size(), 2);
    for (ChartPlaceholder* chart : charts) {
        const ChartPainter& painter = chart->chartPainter();
        ASSERT_EQ(painter.values.size(), 7);
        for (qsizetype i = 0; i < 7; ++i) EXPECT_DOUBLE_EQ(painter.mapped(i), 0.5);
        // Half the 134-high plot under its top edge at 8.
        EXPECT_DOUBLE_EQ(painter.pointAt(3, QSizeF(chart->size())).y(), 8 + 134 - 67);
        EXPECT_EQ(chart->height(), 160);
    }
    EXPECT_EQ(charts[0]->chartPainter().type, ChartType::bar);
    // The last bar is drawn in the full colour, the others at a quarter.
    QImage image(charts[0]->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        charts[0]->chartPainter().paint(painter, QSizeF(image.size()));
    }
    const double slot = image.width() / 7.0;
    const QColor primary = AppTheme::colors().primary;
    EXPECT_EQ(image.pixelColor(int(6.5 * slot), 120).rgb(), primary.rgb());
    EXPECT_LT(image.pixelColor(int(0.5 * slot), 120).alpha(), 100);
    EXPECT_EQ(image.pixelColor(int(0.5 * slot), 40).alpha(), 0);  // above half height: nothing

    BusinessInsightsCard* insights = find<BusinessInsightsCard>();
    ASSERT_NE(insights, nullptr);
    EXPECT_TRUE(insights->tiles().isEmpty());
    EXPECT_NE(insights->findChild<EmptyState*>(), nullptr);
    EXPECT_TRUE(insights->reportButton()->isEnabled());

    SummaryCard* revenue = revenueCard();
    ASSERT_NE(revenue, nullptr);
    EXPECT_FALSE(revenue->subtitleLabel()->isVisible());  // masked until unlocked
    unlock();
    revenue = revenueCard();
    EXPECT_TRUE(revenue->subtitleLabel()->isVisible());
    // No sales yesterday: no rise or fall to show, and no alarm without low stock.
    EXPECT_EQ(revenue->subtitleLabel()->text(), trKey("dashboard.summary.noSalesYesterday"));
    EXPECT_EQ(revenue->subtitleLabel()->effectiveColor(), AppTheme::colors().onSurfaceVariant);
    EXPECT_EQ(revenue->valueLabel()->text(), QStringLiteral("E£ 0.00"));
    InventoryValueCard* value = find<InventoryValueCard>();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->trendLabel()->text(), trKey("dashboard.summary.noSalesYesterday"));
    const auto cards = all<SummaryCard>();
    ASSERT_EQ(cards.size(), 4);
    EXPECT_EQ(cards[3]->subtitleLabel()->text(), trKey("dashboard.summary.noLowStock"));
    EXPECT_NE(cards[3]->subtitleLabel()->effectiveColor(), AppTheme::colors().error);
    EXPECT_NE(cards[3]->valueLabel()->effectiveColor(), AppTheme::colors().error);
}

TEST_F(DashboardPage, RevenueChangeLineFollowsTheTwoRevenues) {
    struct Case {
        double today, yesterday;
        const char* text;
        bool up;
    };
    for (const Case& c :
         {Case{150, 100, "▲ +50%", true}, Case{50, 100, "▼ -50%", false}, Case{99.6, 100, "▼ -0%", false}}) {
        DashboardSummary summary;
        summary.todayRevenue = c.today;
        summary.yesterdayRevenue = c.yesterday;
        const RevenueChange change = revenueChange(summary);
        EXPECT_EQ(change.text, QString::fromUtf8(c.text));
        EXPECT_EQ(change.up, c.up);
        EXPECT_TRUE(change.comparable);
    }
    DashboardSummary noYesterday;
    noYesterday.todayRevenue = 10;
    EXPECT_FALSE(revenueChange(noYesterday).comparable);
    EXPECT_EQ(revenueChange(noYesterday).text, trKey("dashboard.summary.noSalesYesterday"));

    addProduct("p1", "Tea", 10);
    addSale("t", at(0), {{"p1", 1, 50}});
    addSale("y", at(1), {{"p1", 1, 100}});
    openPage(1280);
    unlock();
    AppLabel* line = revenueCard()->subtitleLabel();
    EXPECT_TRUE(line->text().startsWith(QStringLiteral("▼ -50% vs E£ 100.00")));
    EXPECT_EQ(line->effectiveColor(), AppTheme::colors().error);
}

TEST_F(DashboardPage, CountsAreGrouped) { EXPECT_EQ(groupedCount(1234), QStringLiteral("1,234")); }

// Every money figure carries the settings' decimals, as every other page shows them.
TEST_F(DashboardPage, MoneyFiguresKeepTheSettingsDecimals) {
    addProduct("p1", "Tea", 10, "0", 2.125);
    addSale("t", at(0), {{"p1", 1, 20.75}});
    addSale("y", at(1), {{"p1", 1, 1229.25}});
    struct Case {
        int decimals;
        QStringList shown;  // today, yesterday and the stock's value (10 × 2.125)
        QString rounded;
    };
    const QString sar = QStringLiteral("ر.س") + QChar(0x200E);
    for (const Case& c : {Case{2, {"E£ 20.75", "E£ 1,229.25", "E£ 21.25"}, "E£ 21"},
                          Case{3, {"E£ 20.750", "E£ 1,229.250", "E£ 21.250"}, "E£ 21"},
                          Case{0, {"E£ 21", "E£ 1,229", "E£ 21"}, "E£ 20.75"}}) {
        SCOPED_TRACE(c.decimals);
        EffectiveSettingsValues settings;
        settings.decimalPlaces = c.decimals;
        EffectiveSettings::instance().set(settings);
        openPage(1280);
        unlock();
        QStringList texts;
        for (AppLabel* label : all<AppLabel>()) texts << label->text();
        const QString page = texts.join(QLatin1Char('\n'));
        for (const QString& figure : c.shown) EXPECT_TRUE(page.contains(figure)) << figure.toStdString();
        EXPECT_EQ(revenueCard()->valueLabel()->text(), c.shown[0]);
        // The card and the recent sale's total.
        EXPECT_GE(texts.count(c.shown[0]), 2) << page.toStdString();
        EXPECT_FALSE(texts.contains(c.rounded));
    }
    // A right-to-left symbol, as a Saudi shop writes it.
    EffectiveSettingsValues riyal;
    riyal.currencySymbol = QStringLiteral("ر.س");
    riyal.currencyCode = QStringLiteral("SAR");
    EffectiveSettings::instance().set(riyal);
    openPage(1280);
    unlock();
    EXPECT_EQ(revenueCard()->valueLabel()->text(), sar + QStringLiteral(" 20.75"));
    EffectiveSettings::instance().set({});
}

TEST_F(DashboardPage, LayoutSwitchesAtAThousand) {
    openPage(999);
    EXPECT_TRUE(screen->isNarrowLayout());
    auto charts = all<ChartPlaceholder>();
    ASSERT_EQ(charts.size(), 2);
    EXPECT_NE(charts[0]->mapTo(screen, QPoint()).y(), charts[1]->mapTo(screen, QPoint()).y());

    window->resize(1000, 800);
    TestEnv::flushEvents();
    EXPECT_FALSE(screen->isNarrowLayout());
    charts = all<ChartPlaceholder>();
    ASSERT_EQ(charts.size(), 2);
    EXPECT_EQ(charts[0]->mapTo(screen, QPoint()).y(), charts[1]->mapTo(screen, QPoint()).y());
    EXPECT_LT(charts[0]->mapTo(screen, QPoint()).x(), charts[1]->mapTo(screen, QPoint()).x());
}

TEST_F(DashboardPage, SummaryCardsAndShortcutsFollowTheWidth) {
    DashboardSummary summary;
    struct Case {
        int width, columns;
    };
    for (const Case& c : {Case{649, 1}, Case{650, 2}, Case{1099, 2}, Case{1100, 4}}) {
        SummaryCardsSection section(summary, false);
        layOut(&section, c.width);
        EXPECT_EQ(section.box()->columns(), c.columns) << c.width;
    }
    SummaryCardsSection wide(summary, false);
    layOut(&wide, 1100);
    for (SummaryCard* card : wide.findChildren<SummaryCard*>()) EXPECT_EQ(card->width(), 266);

    for (const Case& c : {Case{699, 2}, Case{700, 4}}) {
        QuickActionsSection section([](const QuickAction&) {});
        layOut(&section, c.width);
        EXPECT_EQ(section.box()->columns(), c.columns) << c.width;
        if (c.columns == 2) {
            EXPECT_NEAR(section.cards()[0]->width(), 343.5, 0.5);
            EXPECT_GT(section.cards()[2]->y(), section.cards()[0]->y());
        }
    }
}

TEST_F(DashboardPage, QuickActionsOpenTheirPagesReadyForTheTask) {
    struct Case {
        const char* id;
        int index;
        PageAction action;
    };
    for (const Case& c : {Case{"new_sale", HomeDestination::pointOfSale, PageAction::newSale},
                          Case{"new_stock_entry", HomeDestination::stockReceipts, PageAction::createStockEntry},
                          Case{"add_product", HomeDestination::products, PageAction::createProduct},
                          Case{"view_inventory", HomeDestination::products, PageAction::productList}}) {
        home = std::make_shared<HomeCubit>();
        openPage(1280);
        QuickActionCard* card = nullptr;
        for (QuickActionCard* candidate : all<QuickActionCard>())
            if (candidate->action().id == QLatin1String(c.id)) card = candidate;
        ASSERT_NE(card, nullptr) << c.id;
        QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
        EXPECT_EQ(home->state().index, c.index) << c.id;
        EXPECT_EQ(home->state().action, c.action) << c.id;
    }
}

TEST_F(DashboardPage, RowTapsSelectSaleReceiptAndRestock) {
    addProduct("p1", "Tea", 2, "5");
    addSale("S-1", at(0), {{"p1", 1, 5}});
    addSupplier("s1", "Nile");
    addReceipt("E-1", "s1", at(0), 2, "p1");
    openPage(1280);

    RecentSalesSection* sales = find<RecentSalesSection>();
    ASSERT_EQ(sales->rows().size(), 1);
    screen->scrollArea()->ensureWidgetVisible(sales->rows()[0]);
    QTest::mouseClick(sales->rows()[0], Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(home->state().index, HomeDestination::salesHistory);
    EXPECT_EQ(home->state().action, PageAction::selectSale);
    ASSERT_TRUE(home->state().sale.has_value());
    EXPECT_EQ(home->state().sale->saleId, "S-1");

    RecentStockEntriesSection* entries = find<RecentStockEntriesSection>();
    ASSERT_EQ(entries->rows().size(), 1);
    QTest::mouseClick(entries->rows()[0], Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(home->state().index, HomeDestination::stockReceipts);
    EXPECT_EQ(home->state().action, PageAction::selectStockEntry);

    LowStockRows* rows = find<LowStockRows>();
    ASSERT_EQ(rows->count(), 1);
    QTest::mouseClick(rows, Qt::LeftButton, {}, rows->restockRect(0).center());
    EXPECT_EQ(home->state().index, HomeDestination::stockReceipts);
    EXPECT_EQ(home->state().action, PageAction::restock);
    ASSERT_TRUE(home->state().restockProduct.has_value());
    EXPECT_EQ(home->state().restockProduct->productName, "Tea");
}

TEST_F(DashboardPage, LowStockStatusAndRowLimits) {
    struct Case {
        long long stock, minimum;
        LowStockStatus status;
    };
    // Critical at or below the settings' critical threshold (3 unless changed).
    for (const Case& c : {Case{2, 5, LowStockStatus::critical}, Case{4, 5, LowStockStatus::warning},
                          Case{0, 5, LowStockStatus::outOfStock}, Case{3, 30, LowStockStatus::critical},
                          Case{-1, 5, LowStockStatus::critical}, Case{0, 0, LowStockStatus::outOfStock}}) {
        EXPECT_EQ(lowStockStatus(c.stock, c.minimum), c.status) << c.stock << "/" << c.minimum;
    }
    EffectiveSettingsValues settings;
    settings.criticalStockThreshold = 1;
    EffectiveSettings::instance().set(settings);
    EXPECT_EQ(lowStockStatus(2, 5), LowStockStatus::warning);
    EXPECT_EQ(lowStockStatus(1, 5), LowStockStatus::critical);
    EffectiveSettings::instance().set({});

    QList<TopSellingProductRef> seven;
    for (int i = 0; i < 7; ++i) seven.append({QString::number(i), "P", "", 1, 1, 1});
    TopSellingSection top(seven, false, {});
    EXPECT_EQ(top.rowCount(), 5);

    QList<RecentSaleRef> ten(10);
    RecentSalesSection recent(ten, false, [](const RecentSaleRef&) {}, {});
    EXPECT_EQ(recent.rows().size(), 8);

    // The stored default cashier reads in the user's language; a named one as stored.
    Localization::instance().setLocale(QStringLiteral("ar"));
    QList<RecentSaleRef> two(2);
    two[0].cashierName = QStringLiteral("Admin");
    two[0].saleId = QStringLiteral("c3fa13b0-1111-4000-8000-000000000001");
    two[1].cashierName = QStringLiteral("Salma");
    two[1].saleId = QStringLiteral("0d9e1f2a-2222-4000-8000-000000000002");
    two[1].number = QStringLiteral("T1-000042");
    RecentSalesSection named(two, false, [](const RecentSaleRef&) {}, {});
    QStringList shown;
    for (const AppLabel* label : named.findChildren<AppLabel*>()) shown << label->text();
    EXPECT_TRUE(shown.contains(trKey("cashier.defaultName"))) << shown.join(u'|').toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("Admin")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Salma")));
    EXPECT_TRUE(shown.contains(QStringLiteral("صاحب المتجر"))) << shown.join(u'|').toStdString();
    // Each sale by the number the shop reads it by, never its id.
    EXPECT_TRUE(shown.contains(QStringLiteral("C3FA13B0"))) << shown.join(u'|').toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("T1-000042")));
    for (const QString& text : shown) EXPECT_FALSE(text.contains(QStringLiteral("-4000-"))) << text.toStdString();
    Localization::instance().setLocale(QStringLiteral("en"));

    // In a card narrower than the table, it keeps its width and scrolls sideways.
    LowStockSection low({{"p1", "Tea", 1, 4}}, false, [](const LowStockProductRef&) {});
    low.resize(500, 300);
    low.show();
    TestEnv::flushEvents();
    EXPECT_EQ(low.table()->content()->width(), 650);
    ASSERT_NE(low.table()->horizontalScrollBar(), nullptr);
    EXPECT_GT(low.table()->horizontalScrollBar()->maximum(), 0);

    LowStockSection loading({}, true, {});
    EXPECT_NE(loading.findChild<LoadingCard*>(), nullptr);
    LowStockSection empty({}, false, {});
    EXPECT_TRUE(empty.table()->showsEmptyState());
}

TEST_F(DashboardPage, RefreshDuringALoadStartsNoSecondLoad) {
    openPage(1280);
    EXPECT_EQ(repository->calls, 1);
    repository->hold = true;
    QTest::mouseClick(screen->refreshButton(), Qt::LeftButton);
    ASSERT_TRUE(screen->cubit()->state().isLoading);
    EXPECT_TRUE(screen->refreshButton()->isLoading());
    EXPECT_FALSE(screen->refreshButton()->isEnabled());
    EXPECT_TRUE(find<SummaryCardsSection>()->showsSkeletons());
    EXPECT_NE(find<InventoryValueCard>(), nullptr);  // the old summary stays beside the skeletons
    screen->cubit()->refresh();
    QTest::mouseClick(screen->refreshButton(), Qt::LeftButton);
    repository->hold = false;
    waitLoaded();
    EXPECT_EQ(repository->calls, 2);
}

// A refresh rebuilds the page; a table scrolled sideways stays where it was, through the
// load that shows placeholders in its place.
TEST_F(DashboardPage, ATableScrolledSidewaysStaysThereAcrossARefresh) {
    addProduct("p1", "Tea", 2, "5");
    openPage(600);
    const auto lowStockBar = [this]() -> QScrollBar* {
        for (DesktopScrollableTable* table : all<DesktopScrollableTable>())
            if (table->objectName() == QStringLiteral("lowStockTable")) return table->horizontalScrollBar();
        return nullptr;
    };
    QScrollBar* bar = lowStockBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_GT(bar->maximum(), 10);
    bar->setValue(10);

    QTest::mouseClick(screen->refreshButton(), Qt::LeftButton);
    waitLoaded();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return lowStockBar() != nullptr && lowStockBar() != bar; }));  // a new table
    EXPECT_TRUE(TestEnv::waitUntil([&] { return lowStockBar()->value() == 10; }));
}

TEST_F(DashboardPage, AFailedLoadShowsTheBannerOverTheOldFigures) {
    addProduct("p1", "Tea", 2, "5");
    openPage(1280);
    EXPECT_EQ(screen->errorBanner(), nullptr);
    repository->fail = true;
    QTest::mouseClick(screen->refreshButton(), Qt::LeftButton);
    waitLoaded();
    ASSERT_NE(screen->errorBanner(), nullptr);
    EXPECT_EQ(find<LowStockRows>()->count(), 1);

    repository->fail = false;
    repository->hold = true;
    DashboardTextButton* retry = screen->errorBanner()->findChild<DashboardTextButton*>();
    ASSERT_NE(retry, nullptr);
    QTest::mouseClick(retry, Qt::LeftButton);
    EXPECT_EQ(screen->errorBanner(), nullptr);  // gone as the new load starts
    repository->hold = false;
    waitLoaded();
    EXPECT_EQ(screen->errorBanner(), nullptr);
}

// A large shop has thousands of products at or below their minimum; the page shows them all.
TEST_F(DashboardPage, ThousandsOfLowStockRowsOpenWithThePage) {
    db.exec(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
        "INSERT INTO products (id, name, category_id, unit_id, cost_price, selling_price, min_stock, current_stock) "
        "SELECT 'p' || i, 'Product ' || i, 1, 1, 1, 2, 5, i % 6 FROM n");
    openPage(1280);
    LowStockRows* rows = find<LowStockRows>();
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->count(), 20000);
    screen->scrollArea()->verticalScrollBar()->setValue(screen->scrollArea()->verticalScrollBar()->maximum() / 2);
    TestEnv::flushEvents();
}

TEST_F(DashboardPage, FirstLoadShowsPlaceholdersAndNoValueCard) {
    repository->hold = true;
    openPage(1280, 800, false);
    EXPECT_TRUE(TestEnv::waitFor([&] { return find<SummaryCardsSection>()->showsSkeletons(); }));
    EXPECT_EQ(find<InventoryValueCard>(), nullptr);
    EXPECT_EQ(all<ChartPlaceholder>().size(), 0);
    EXPECT_GE(all<LoadingCard>().size(), 4 + 2 + 4);
    EXPECT_TRUE(all<LoadingCard>().first()->isPulsing());
    repository->hold = false;
    waitLoaded();
    EXPECT_EQ(all<LoadingCard>().size(), 0);
}

}  // namespace

namespace {

TEST_F(DashboardPage, ThemeSetsAndInsightTilesFollowTheirInputs) {
    AppTheme::apply(true, false);
    EXPECT_EQ(dashboardColors().errorTint, DashboardThemeColors::dark().errorTint);
    AppTheme::apply(false, false);
    EXPECT_EQ(dashboardColors().errorTint, DashboardThemeColors::light().errorTint);
    const DashboardThemeColors half = DashboardThemeColors::light().lerp(DashboardThemeColors::dark(), 0.5);
    EXPECT_EQ(half.valueCardAccent, DashboardThemeColors::light().valueCardAccent);  // the same in both sets

    const QList<BusinessInsight> insights{{"revenue_growth", "Revenue up", "", InsightSeverity::info},
                                          {"low_stock", "Low", "", InsightSeverity::warning},
                                          {"top_seller", "Top", "", InsightSeverity::info}};
    int reports = 0;
    BusinessInsightsCard card(insights, [&] { ++reports; });
    EXPECT_EQ(card.tiles().size(), 3);
    EXPECT_EQ(card.findChild<EmptyState*>(), nullptr);
    QTest::mouseClick(card.reportButton(), Qt::LeftButton);
    EXPECT_EQ(reports, 1);
}

}  // namespace

// The orders chart draws one series, and its legend names it.
TEST_F(DashboardPage, TheOrdersLegendNamesTheSeriesDrawn) {
    OrdersChartCard card({1, 2, 0, 3, 1, 0, 2}, false);
    QStringList texts;
    for (AppLabel* label : card.findChildren<AppLabel*>()) texts << label->text();
    EXPECT_EQ(texts, (QStringList{trKey("dashboard.charts.ordersTrend"), trKey("dashboard.charts.salesPerDay")}));
    ChartPlaceholder* chart = card.findChild<ChartPlaceholder*>();
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->chartPainter().color, AppTheme::colors().secondary);
}

TEST(DashboardHeader, TodayReadsWithTheLanguagesCommaAndTheDateKeptWhole) {
    const QDate day(2026, 12, 17);
    const QString date = QChar(0x2068) + DateTimeFormat::date(day) + QChar(0x2069);
    Localization::instance().setLocale(QStringLiteral("en"));
    EXPECT_EQ(DashboardScreen::todayText(day), QStringLiteral("Thursday, ") + date);
    Localization::instance().setLocale(QStringLiteral("ar"));
    const QString arabic = DashboardScreen::todayText(day);
    EXPECT_EQ(arabic, QString::fromUtf8("الخميس، ") + QChar(0x2068) + DateTimeFormat::date(day) + QChar(0x2069));
    EXPECT_FALSE(arabic.contains(QStringLiteral(", ")));
    Localization::instance().setLocale(QStringLiteral("en"));
}
