// What the six password-guarded report screens share: masks, the export at every click,
// and the option lists of their filters.
#include "reports_hub_fixture.h"

#include "core/admin_auth/admin_protected_value.h"
#include "core/admin_auth/admin_session_unlock_notifier.h"
#include "core/dependency_injection/service_locator.h"
#include "core/widgets/app_button.h"
#include "core/documents/report_export_service.h"
#include "features/reports/presentation/cubit/inventory_valuation_cubit.h"
#include "features/reports/presentation/cubit/low_stock_cubit.h"
#include "features/reports/presentation/cubit/out_of_stock_cubit.h"
#include "features/reports/presentation/cubit/stock_adjustment_history_cubit.h"
#include "features/reports/presentation/cubit/stock_movement_cubit.h"
#include "features/reports/presentation/cubit/supplier_purchases_cubit.h"
#include "features/reports/presentation/screens/inventory_valuation_screen.h"
#include "features/reports/presentation/screens/low_stock_screen.h"
#include "features/reports/presentation/screens/out_of_stock_screen.h"
#include "features/reports/presentation/screens/stock_adjustment_history_screen.h"
#include "features/reports/presentation/screens/stock_movement_screen.h"
#include "features/reports/presentation/screens/supplier_purchases_screen.h"
#include "features/reports/presentation/widgets/report_data_table.h"
#include "features/reports/presentation/widgets/report_summary_cards.h"
#include "features/reports/presentation/widgets/report_charts.h"
#include "support/test_env.h"

#include <QFile>
#include <QFileInfo>

#include <functional>
#include <set>

using namespace reports;

namespace {

// One screen seen through what every test here needs of it.
struct Screen {
    ReportScreen* widget = nullptr;
    std::function<ReportStatus()> status;
    std::function<std::vector<ReportSummaryCardData>()> cards;
    // The cell widgets of the first row, built by the table's own columns.
    std::function<std::vector<QWidget*>()> firstRowCells;
    std::function<qsizetype()> rowCount;
};

template <typename ScreenT, typename Cubit, typename Repository, typename... Extra>
Screen make(Extra... extra) {
    auto* widget = new ScreenT(std::make_shared<Cubit>(serviceLocator().get<Repository>()), extra...);
    Screen s;
    s.widget = widget;
    s.status = [widget] { return widget->cubit()->state().status; };
    s.cards = [widget] { return widget->summaryCards()->cards(); };
    s.firstRowCells = [widget] {
        std::vector<QWidget*> cells;
        const auto& options = widget->table()->options();
        if (options.rows.empty()) return cells;
        for (const auto& column : options.columns) cells.push_back(column.cellBuilder(options.rows.front()));
        return cells;
    };
    s.rowCount = [widget] { return static_cast<qsizetype>(widget->table()->options().rows.size()); };
    return s;
}

struct Case {
    const char* name;
    std::function<Screen()> open;
    const char* baseName;
    std::set<std::size_t> maskedCards;
    std::set<std::size_t> maskedColumns;
};

std::vector<Case> cases() {
    return {
        {"valuation",
         [] {
             return make<InventoryValuationScreen, InventoryValuationCubit, InventoryValuationRepository>(
                 serviceLocator().get<InventoryValuationRepository>());
         },
         "inventory_valuation", {0}, {3, 4}},
        {"low stock",
         [] { return make<LowStockScreen, LowStockCubit, LowStockRepository>(serviceLocator().get<LowStockRepository>()); },
         "low_stock", {}, {}},
        {"out of stock",
         [] {
             return make<OutOfStockScreen, OutOfStockCubit, OutOfStockRepository>(serviceLocator().get<OutOfStockRepository>());
         },
         "out_of_stock", {}, {}},
        {"stock movement", [] { return make<StockMovementScreen, StockMovementCubit, StockMovementRepository>(); },
         "stock_movement", {}, {}},
        {"supplier purchases",
         [] {
             return make<SupplierPurchasesScreen, SupplierPurchasesCubit, SupplierPurchasesRepository>(
                 serviceLocator().get<SupplierPurchasesRepository>());
         },
         "supplier_purchases", {0}, {3}},
        {"adjustment history",
         [] {
             return make<StockAdjustmentHistoryScreen, StockAdjustmentHistoryCubit, ReportsStockAdjustmentHistoryRepository>();
         },
         "stock_adjustment_history", {1}, {3}},
    };
}

class ReportScreensTest : public ReportsScreenFixture {
protected:
    Screen openLoaded(const Case& c) {
        Screen screen = c.open();
        show(screen.widget);
        EXPECT_TRUE(TestEnv::waitUntil([&] { return screen.status() == ReportStatus::loaded; })) << c.name;
        pumpEvents();
        return screen;
    }

    void clickExport(const Screen& screen) {
        AppButton* button = screen.widget->exportButton();
        ASSERT_TRUE(button->isEnabled());
        button->click();
    }
};

}  // namespace

TEST_F(ReportScreensTest, LockedSessionMasksOnlyMoney) {
    seedShop();
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        Screen screen = openLoaded(c);
        const auto cards = screen.cards();
        for (std::size_t i = 0; i < cards.size(); ++i)
            EXPECT_EQ(cards[i].isProtected, c.maskedCards.count(i) == 1) << "card " << i;

        const std::vector<QWidget*> cells = screen.firstRowCells();
        ASSERT_FALSE(cells.empty());
        for (std::size_t i = 0; i < cells.size(); ++i) {
            auto* masked = qobject_cast<AdminProtectedValue*>(cells[i]);
            EXPECT_EQ(masked != nullptr, c.maskedColumns.count(i) == 1) << "column " << i;
            if (masked) {
                EXPECT_FALSE(masked->isRevealed());
            }
            delete cells[i];
        }
        // Whatever the screen shows behind a mask stays hidden while locked.
        const auto shown = screen.widget->findChildren<AdminProtectedValue*>();
        EXPECT_EQ(shown.isEmpty(), c.maskedCards.empty() && c.maskedColumns.empty());
        for (AdminProtectedValue* value : shown) EXPECT_FALSE(value->isRevealed());
        // The donut's centre holds the total stock value: hidden as well.
        for (CategoryValuePieChart* chart : screen.widget->findChildren<CategoryValuePieChart*>())
            EXPECT_FALSE(chart->totalShown());
        window.reset();
    }
    serviceLocator().get<AdminSessionUnlockNotifier>()->unlock();
    Screen valuation = openLoaded(cases().front());
    const auto charts = valuation.widget->findChildren<CategoryValuePieChart*>();
    ASSERT_FALSE(charts.isEmpty());
    EXPECT_TRUE(charts.front()->totalShown());
}

TEST_F(ReportScreensTest, EveryExportAsksForThePasswordAndCancellingWritesNothing) {
    seedShop();
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        suggestedNames.clear();
        Screen screen = openLoaded(c);
        const QString fileName = QString::fromLatin1(c.baseName) + QStringLiteral(".csv");

        // A cancelled password dialog ends it all: no save dialog, no file, no flag.
        chooseExportFile(fileName);
        clickExport(screen);
        ASSERT_TRUE(answerAdminPassword({}));
        EXPECT_TRUE(suggestedNames.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(exportPath(fileName)));
        EXPECT_FALSE(screen.widget->isExporting());
        EXPECT_TRUE(screen.widget->exportButton()->isEnabled());

        // A wrong one too.
        clickExport(screen);
        ASSERT_TRUE(answerAdminPassword(QStringLiteral("not-the-password")));
        EXPECT_TRUE(suggestedNames.isEmpty());

        // The right password writes the page under the report's base name.
        clickExport(screen);
        ASSERT_TRUE(answerAdminPassword(QString::fromLatin1(kAdminPassword)));
        ASSERT_TRUE(TestEnv::waitUntil([&] { return QFileInfo::exists(exportPath(fileName)); }));
        ASSERT_TRUE(TestEnv::waitUntil([&] { return !screen.widget->isExporting(); }));
        EXPECT_EQ(suggestedNames, QStringList{fileName});
        QFile file(exportPath(fileName));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        EXPECT_EQ(lines.size(), screen.rowCount() + 1);

        // Unlocked or not, the next export asks again; cancelling it leaves the file alone.
        QFile::remove(exportPath(fileName));
        clickExport(screen);
        EXPECT_TRUE(answerAdminPassword({}));
        EXPECT_EQ(suggestedNames.size(), 1);
        EXPECT_FALSE(QFileInfo::exists(exportPath(fileName)));
        window.reset();
    }
}

// A file that cannot be written is reported, not passed off as a success.
TEST_F(ReportScreensTest, AFailedExportShowsItsReasonAndIsLogged) {
    seedShop();
    const Case movement = cases()[3];
    Screen screen = openLoaded(movement);
    chooseExportFile(QStringLiteral("missing-folder/stock_movement.csv"));
    clickExport(screen);
    ASSERT_TRUE(answerAdminPassword(QString::fromLatin1(kAdminPassword)));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !snackText().isEmpty(); }));
    const QString snack = snackText();
    EXPECT_TRUE(snack.startsWith(QStringLiteral("Export failed: "))) << snack.toStdString();
    EXPECT_GT(snack.size(), QStringLiteral("Export failed: ").size());
    EXPECT_FALSE(QFileInfo::exists(exportPath(QStringLiteral("missing-folder/stock_movement.csv"))));
    EXPECT_FALSE(screen.widget->isExporting());
    EXPECT_TRUE(screen.widget->exportButton()->isEnabled());
    EXPECT_TRUE(TestEnv::waitUntil(
        [] { return TestEnv::readDebugLog().contains(QStringLiteral("StockMovementScreen._export failed: ")); }));
}
