// What the six password-guarded report screens share: masks, the export at every click,
// and the option lists of their filters.
#include "reports_hub_fixture.h"

#include "core/admin_auth/admin_protected_value.h"
#include "core/dependency_injection/service_locator.h"
#include "core/documents/report_export_service.h"
#include "core/localization/localization.h"
#include "core/state/admin_session_unlock_notifier.h"
#include "core/widgets/app_button.h"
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
#include "features/reports/presentation/widgets/report_charts.h"
#include "features/reports/presentation/widgets/report_data_table.h"
#include "features/reports/presentation/widgets/report_summary_cards.h"
#include "support/test_env.h"
#include "support/xlsx_cells.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QRegularExpression>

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

template <typename ScreenT, typename Cubit, typename Datasource, typename... Extra>
Screen make(Extra... extra) {
    auto* widget = new ScreenT(std::make_shared<Cubit>(serviceLocator().get<Datasource>()), extra...);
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
    // The rows of the whole report over seedBeyondAPage(25).
    qsizetype expectedRows = 0;
};

std::vector<Case> cases() {
    return {
        {"valuation",
         [] {
             return make<InventoryValuationScreen, InventoryValuationCubit, InventoryValuationLocalDatasource>(
                 serviceLocator().get<InventoryValuationLocalDatasource>());
         },
         "inventory_valuation",
         {0},
         {3, 4},
         50},
        {"low stock",
         [] {
             return make<LowStockScreen, LowStockCubit, LowStockLocalDatasource>(
                 serviceLocator().get<LowStockLocalDatasource>());
         },
         "low_stock",
         {},
         {},
         25},
        {"out of stock",
         [] {
             return make<OutOfStockScreen, OutOfStockCubit, OutOfStockLocalDatasource>(
                 serviceLocator().get<OutOfStockLocalDatasource>());
         },
         "out_of_stock",
         {},
         {},
         25},
        {"stock movement",
         [] { return make<StockMovementScreen, StockMovementCubit, StockMovementLocalDatasource>(); },
         "stock_movement",
         {},
         {},
         75},
        {"supplier purchases",
         [] {
             return make<SupplierPurchasesScreen, SupplierPurchasesCubit, SupplierPurchasesLocalDatasource>(
                 serviceLocator().get<SupplierPurchasesLocalDatasource>());
         },
         "supplier_purchases",
         {0},
         {3},
         25},
        {"adjustment history",
         [] {
             return make<StockAdjustmentHistoryScreen, StockAdjustmentHistoryCubit,
                         ReportsStockAdjustmentHistoryLocalDatasource>();
         },
         "stock_adjustment_history",
         {1},
         {3},
         25},
    };
}

class ReportScreensTest : public ReportsScreenFixture {
protected:
    Screen openLoaded(const Case& c) {
        Screen screen = c.open();
        show(screen.widget);
        EXPECT_TRUE(TestEnv::waitUntil([&] { return screen.status() == ReportStatus::loaded; })) << c.name;
        TestEnv::flushEvents();
        return screen;
    }

    // The export button, then the menu's CSV (0) or Excel (1) entry.
    void clickExport(const Screen& screen, int entry = 0) {
        AppButton* button = screen.widget->exportButton();
        ASSERT_TRUE(button->isEnabled());
        button->click();
        QMenu* menu = screen.widget->exportMenu();
        ASSERT_TRUE(TestEnv::waitUntil([menu] { return menu->isVisible(); }));
        const QList<QAction*> entries = menu->actions();
        ASSERT_EQ(entries.size(), 2);
        EXPECT_EQ(entries[0]->text(), trKey("documents.asCsv"));
        EXPECT_EQ(entries[1]->text(), trKey("documents.asExcel"));
        entries[entry]->trigger();
        menu->hide();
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

TEST_F(ReportScreensTest, EveryExportAsksWhileLockedAndCancellingWritesNothing) {
    seedShop();
    const auto notifier = serviceLocator().get<AdminSessionUnlockNotifier>();
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        suggestedNames.clear();
        notifier->lock();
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

        // Unlocked now: the next export goes ahead without asking.
        QFile::remove(exportPath(fileName));
        clickExport(screen);
        ASSERT_TRUE(TestEnv::waitUntil([&] { return QFileInfo::exists(exportPath(fileName)); }));
        ASSERT_TRUE(TestEnv::waitUntil([&] { return !screen.widget->isExporting(); }));
        EXPECT_EQ(suggestedNames.size(), 2);

        // Once the lock returns it asks again; cancelling it leaves the file alone.
        notifier->lock();
        QFile::remove(exportPath(fileName));
        clickExport(screen);
        EXPECT_TRUE(answerAdminPassword({}));
        EXPECT_EQ(suggestedNames.size(), 2);
        EXPECT_FALSE(QFileInfo::exists(exportPath(fileName)));
        window.reset();
    }
}

// More than a page of every report: products low and out of stock, one receipt from each of
// as many suppliers, a sale of that many lines and as many adjustments.
void seedBeyondAPage(TestDatabase& db, int n) {
    db.exec("INSERT INTO categories(id, name) VALUES (1, 'Pantry');"
            "INSERT INTO units(id, name, symbol) VALUES (1, 'Piece', 'pcs');");
    std::string sql;
    for (int i = 0; i < n; ++i) {
        const std::string k = std::to_string(100 + i);
        sql += "INSERT INTO suppliers(id, company_name) VALUES ('" + k + "', 'Supplier " + k +
               "');"
               "INSERT INTO products(id, name, sku, category_id, unit_id, cost_price, selling_price, min_stock, "
               "current_stock) VALUES ('low-" +
               k + "', 'Low " + k + "', 'L-" + k +
               "', 1, 1, 2, 3, 5, 1),"
               " ('out-" +
               k + "', 'Gone " + k + "', 'G-" + k +
               "', 1, 1, 2, 3, 5, 0);"
               "INSERT INTO stock_entries(id, supplier_id, received_by, total_items, total_quantity, total_cost, "
               "receipt_date) VALUES ('E-" +
               k + "', '" + k + "', 'Ali', 1, 1, 2, '" + hoursAgo(30) +
               "');"
               "INSERT INTO stock_entry_items(id, stock_entry_id, product_id, quantity, cost_price, total) VALUES "
               "('ei-" +
               k + "', 'E-" + k + "', 'low-" + k +
               "', 1, 2, 2);"
               "INSERT INTO stock_adjustments(id, reason, total_items, total_quantity, total_inventory_value_change, "
               "created_by, status, created_at) VALUES ('A-" +
               k + "', 'Damaged', 1, -1, -2, 'Sara', 'completed', '" + hoursAgo(3) +
               "');"
               "INSERT INTO stock_adjustment_items(id, stock_adjustment_id, product_id, current_stock, "
               "adjustment_quantity, new_stock, cost_price, inventory_value_change) VALUES ('ai-" +
               k + "', 'A-" + k + "', 'out-" + k + "', 1, -1, 0, 2, -2);";
    }
    sql += "INSERT INTO sales(id, total_items, total_quantity, subtotal, total_amount, payment_method, cashier_name, "
           "status, created_at) VALUES ('S-1', " +
           std::to_string(n) + ", " + std::to_string(n) +
           ", 0, 0, 'cash', "
           "'Sara', 'completed', '" +
           hoursAgo(20) + "');";
    for (int i = 0; i < n; ++i) {
        const std::string k = std::to_string(100 + i);
        sql += "INSERT INTO sale_items(id, sale_id, product_id, quantity, selling_price, total, cost_price_at_sale) "
               "VALUES ('si-" +
               k + "', 'S-1', 'low-" + k + "', 1, 3, 3, 2);";
    }
    db.exec(sql);
}

// Every report writes all its rows as filtered, not the twenty on screen, as CSV and as a
// workbook alike.
TEST_F(ReportScreensTest, AnExportHoldsTheWholeReportNotThePageOnScreen) {
    seedBeyondAPage(db, 25);
    serviceLocator().get<AdminSessionUnlockNotifier>()->unlock();
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        Screen screen = openLoaded(c);
        ASSERT_EQ(screen.rowCount(), 20);
        for (int entry : {0, 1}) {
            SCOPED_TRACE(entry == 0 ? "csv" : "xlsx");
            const QString fileName =
                QString::fromLatin1(c.baseName) + (entry == 0 ? QStringLiteral(".csv") : QStringLiteral(".xlsx"));
            chooseExportFile(fileName);
            clickExport(screen, entry);
            ASSERT_TRUE(TestEnv::waitUntil([&] { return QFileInfo::exists(exportPath(fileName)); }));
            ASSERT_TRUE(TestEnv::waitUntil([&] { return !screen.widget->isExporting(); }));
            qsizetype rows = 0;
            if (entry == 0) {
                QFile file(exportPath(fileName));
                ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                rows = file.readAll().split('\n').size() - 1;
            } else {
                const XlsxSheet sheet = readXlsxSheet(exportPath(fileName));
                std::set<QString> numbers;
                for (const auto& [ref, cell] : sheet.cells)
                    numbers.insert(QString(ref).remove(QRegularExpression("[A-Z]")));
                rows = static_cast<qsizetype>(numbers.size()) - 1;
            }
            EXPECT_EQ(rows, c.expectedRows);
        }
        window.reset();
    }
    // As filtered: the valuation searched for the products out of stock writes those alone.
    auto* valuation = new InventoryValuationScreen(
        std::make_shared<InventoryValuationCubit>(serviceLocator().get<InventoryValuationLocalDatasource>()),
        serviceLocator().get<InventoryValuationLocalDatasource>());
    show(valuation);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return valuation->cubit()->state().status == ReportStatus::loaded; }));
    valuation->cubit()->updateSearch(QStringLiteral("Gone"));
    ASSERT_TRUE(TestEnv::waitUntil([&] {
        const auto& state = valuation->cubit()->state();
        return state.status == ReportStatus::loaded && state.data && state.data->total == 25;
    }));
    Screen searched;
    searched.widget = valuation;
    chooseExportFile(QStringLiteral("gone.csv"));
    clickExport(searched);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return QFileInfo::exists(exportPath(QStringLiteral("gone.csv"))); }));
    QFile file(exportPath(QStringLiteral("gone.csv")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray csv = file.readAll();
    EXPECT_EQ(csv.split('\n').size(), 26);
    EXPECT_FALSE(csv.contains("Low 1"));
}

// In Arabic a workbook reads right to left, its stored values in Arabic and its times as
// dates; the CSV beside it keeps the values as stored, for the programs that read it.
TEST_F(ReportScreensTest, AnArabicWorkbookIsRightToLeftWithTranslatedValuesAndDateCells) {
    seedShop();
    struct English {
        ~English() { Localization::instance().setLocale(QStringLiteral("en")); }
    } back;
    Localization::instance().setLocale(QStringLiteral("ar"));
    serviceLocator().get<AdminSessionUnlockNotifier>()->unlock();
    const Case movement = cases()[3];
    Screen screen = openLoaded(movement);
    chooseExportFile(QStringLiteral("movement.xlsx"));
    clickExport(screen, 1);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return QFileInfo::exists(exportPath(QStringLiteral("movement.xlsx"))); }));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !screen.widget->isExporting(); }));
    chooseExportFile(QStringLiteral("movement.csv"));
    clickExport(screen, 0);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return QFileInfo::exists(exportPath(QStringLiteral("movement.csv"))); }));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !screen.widget->isExporting(); }));

    const XlsxSheet sheet = readXlsxSheet(exportPath(QStringLiteral("movement.xlsx")));
    EXPECT_TRUE(sheet.rightToLeft);
    EXPECT_EQ(sheet.text(QStringLiteral("A1")), trKey("reports.stockMovement.colDateTimeSlash"));
    QStringList types;
    for (int row = 2; sheet.cells.count(QStringLiteral("A%1").arg(row)); ++row) {
        EXPECT_TRUE(sheet.isDate(QStringLiteral("A%1").arg(row))) << row;
        types << sheet.text(QStringLiteral("C%1").arg(row));
    }
    ASSERT_FALSE(types.isEmpty());
    for (const QString& type : types) {
        EXPECT_TRUE(type == trKey("documents.values.sale") || type == trKey("documents.values.purchase") ||
                    type == trKey("documents.values.adjustment"))
            << type.toStdString();
    }
    QFile csv(exportPath(QStringLiteral("movement.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(csv.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral(",sale,"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(",purchase,"))) << text.toStdString();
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
