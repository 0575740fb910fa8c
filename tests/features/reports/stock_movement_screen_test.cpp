#include "reports_hub_fixture.h"

#include "core/dependency_injection/service_locator.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_label.h"
#include "features/reports/presentation/cubit/stock_movement_cubit.h"
#include "features/reports/presentation/screens/stock_movement_screen.h"
#include "features/reports/presentation/widgets/report_chart_card.h"
#include "features/reports/presentation/widgets/report_data_table.h"
#include "features/reports/presentation/widgets/report_summary_cards.h"
#include "support/test_env.h"

#include <QRegularExpression>

#include <utility>

using namespace reports;

namespace {

class StockMovementScreenTest : public ReportsScreenFixture {
protected:
    StockMovementScreen* open() {
        auto* screen = new StockMovementScreen(
            std::make_shared<StockMovementCubit>(serviceLocator().get<StockMovementLocalDatasource>()));
        show(screen);
        EXPECT_TRUE(TestEnv::waitUntil([screen] { return screen->cubit()->state().status == ReportStatus::loaded; }));
        TestEnv::flushEvents();
        return screen;
    }

    // The text and colour the ledger shows in one column of the row with that reference.
    static std::pair<QString, QColor> cell(StockMovementScreen* screen, const QString& referenceId, int column) {
        const auto& options = screen->table()->options();
        for (const StockMovementRow& row : options.rows) {
            if (row.referenceId != referenceId) continue;
            std::unique_ptr<QWidget> widget(options.columns[static_cast<std::size_t>(column)].cellBuilder(row));
            auto* label = qobject_cast<AppLabel*>(widget.get());
            if (!label) return {};
            return {label->text(), label->effectiveColor()};
        }
        return {};
    }
};

}  // namespace

TEST_F(StockMovementScreenTest, LedgerSignsAndColoursQuantitiesAndDashesMissingReasons) {
    seedShop();
    StockMovementScreen* screen = open();
    const AppThemeColors& colors = AppTheme::colors();

    struct Case {
        const char* reference;
        const char* quantity;
        QColor color;
        const char* reason;
    };
    const Case table[] = {
        {"E-1", "+5", colors.success, "-"},        // a receipt line without a note
        {"S-1", "-2", colors.error, "-"},          // a sale line
        {"A-1", "+2.6", colors.success, "Found"},  // a weighed 2.6 is not 3
        {"E-2", "+3", colors.success, "Weekly delivery"},
    };
    // The sale ten days ago is outside; the draft and the rejected adjustment moved no stock.
    ASSERT_EQ(screen->table()->options().rows.size(), std::size(table));
    for (const Case& c : table) {
        SCOPED_TRACE(c.reference);
        const auto [quantity, color] = cell(screen, QString::fromLatin1(c.reference), 3);
        EXPECT_EQ(quantity, QString::fromLatin1(c.quantity));
        EXPECT_EQ(color, c.color);
        EXPECT_EQ(cell(screen, QString::fromLatin1(c.reference), 6).first, QString::fromUtf8(c.reason));
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d$"))
                        .match(cell(screen, QString::fromLatin1(c.reference), 0).first)
                        .hasMatch());
    }
    EXPECT_EQ(screen->table()->rowWidgets().size(), qsizetype(std::size(table)));

    // inbound 5 + 3, outbound 2, the completed adjustment 2.6
    const auto& cards = screen->summaryCards()->cards();
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_EQ(cards[0].value, QStringLiteral("8"));
    EXPECT_EQ(cards[1].value, QStringLiteral("2"));
    EXPECT_EQ(cards[2].value, QStringLiteral("3"));
    EXPECT_FALSE(cards[0].isProtected || cards[1].isProtected || cards[2].isProtected);
    EXPECT_EQ(screen->chartCard()->body(), ReportChartCard::Body::chart);
}

TEST_F(StockMovementScreenTest, AnEmptyPeriodShowsZeroCardsAndTheNoDataChart) {
    StockMovementScreen* screen = new StockMovementScreen(
        std::make_shared<StockMovementCubit>(serviceLocator().get<StockMovementLocalDatasource>()));
    show(screen);
    ASSERT_TRUE(TestEnv::waitUntil([screen] { return screen->cubit()->state().status == ReportStatus::empty; }));
    TestEnv::flushEvents();
    for (const auto& card : screen->summaryCards()->cards()) EXPECT_EQ(card.value, QStringLiteral("0"));
    EXPECT_EQ(screen->chartCard()->body(), ReportChartCard::Body::empty);
    EXPECT_EQ(screen->table()->body(), ReportDataTableBase::Body::empty);
}

// A search that most products match shows its page at once; the cards, the chart and the
// pages follow with the figures.
TEST_F(StockMovementScreenTest, AWideSearchShowsItsPageWhileItsFiguresAreAddedUp) {
    seedShop();
    StockMovementScreen* screen = open();
    struct Seen {
        bool pending = false;
        QStringList cards;
        bool paginationShown = false;
        ReportChartCard::Body chart = ReportChartCard::Body::empty;
        qsizetype rows = 0;
    };
    std::vector<Seen> seen;
    bool answer = false;  // the next state is a load's answer (not a filter change)
    QObject::connect(screen->cubit(), &CubitBase::stateChanged, screen, [&seen, &answer, screen] {
        const auto& data = screen->cubit()->state().data;
        if (screen->cubit()->state().status == ReportStatus::loading) answer = true;
        const bool figures = !seen.empty() && seen.back().pending;
        if (!data || screen->cubit()->state().status == ReportStatus::loading ||
            !(std::exchange(answer, false) || figures))
            return;
        Seen s{data->figuresPending,
               {},
               !screen->pagination()->isHidden(),
               screen->chartCard()->body(),
               screen->table()->options().rows.size()};
        for (const auto& card : screen->summaryCards()->cards()) s.cards << card.value;
        seen.push_back(s);
    });

    screen->cubit()->updateSearch(QStringLiteral("1"));  // every product's code
    ASSERT_TRUE(TestEnv::waitUntil([screen] {
        const auto& state = screen->cubit()->state();
        return state.status == ReportStatus::loaded && state.data && !state.data->figuresPending;
    }));
    ASSERT_EQ(seen.size(), 2u);
    const QString ellipsis = QStringLiteral("\u2026");
    EXPECT_TRUE(seen[0].pending);
    EXPECT_EQ(seen[0].cards, QStringList({ellipsis, ellipsis, ellipsis}));
    EXPECT_FALSE(seen[0].paginationShown);
    EXPECT_EQ(seen[0].chart, ReportChartCard::Body::loading);
    EXPECT_EQ(seen[0].rows, 4);
    EXPECT_FALSE(seen[1].pending);
    EXPECT_EQ(seen[1].cards, QStringList({QStringLiteral("8"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_TRUE(seen[1].paginationShown);
    EXPECT_EQ(seen[1].chart, ReportChartCard::Body::chart);
    EXPECT_EQ(seen[1].rows, 4);
}
