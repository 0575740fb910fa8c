#include "features/reports/presentation/screens/report_csv_layouts.h"
#include "core/localization/localization.h"
#include "features/reports/data/models/inventory_valuation_model.h"
#include "features/reports/data/models/low_stock_model.h"
#include "features/reports/data/models/out_of_stock_model.h"
#include "features/reports/data/models/stock_adjustment_history_model.h"
#include "features/reports/data/models/stock_movement_model.h"
#include "features/reports/data/models/supplier_purchases_model.h"
#include "features/reports/presentation/screens/report_value_texts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace reports;

namespace {

const QDateTime kMarch3 = QDateTime(QDate(2025, 3, 3), QTime(9, 5, 42));

// One report's layout with rows of its own type, seen through texts only.
struct LayoutCase {
    QString name;
    QString baseName;
    QStringList headerKeys;
    std::function<QStringList()> headers;
    std::function<QList<QStringList>()> rows;
    QString expectedBase;
    QStringList expectedKeys;
    QList<QStringList> expectedRows;
};

template <typename Row>
LayoutCase layoutCase(QString name, const ReportCsvLayout<Row>& layout, QList<Row> rows, QString expectedBase,
                      QStringList expectedKeys, QList<QStringList> expectedRows) {
    return {std::move(name),
            layout.baseName,
            layout.headerKeys,
            [&layout] { return layout.headers(); },
            [&layout, rows] { return layout.rows(rows); },
            std::move(expectedBase),
            std::move(expectedKeys),
            std::move(expectedRows)};
}

QList<LayoutCase> cases() {
    return {
        layoutCase<InventoryValuationRow>(
            QStringLiteral("valuation"), ReportCsvLayouts::inventoryValuation(),
            {{QStringLiteral("SKU-1"), QStringLiteral("Tea, green"), 7.6, 2.5, 19.0, StockStatus::low},
             {QString(), QStringLiteral("Cup"), 2.5, 0.125, 0.3125, StockStatus::healthy},
             {QStringLiteral("S-3"), QStringLiteral("Jar"), 0, 4, 0, StockStatus::out}},
            QStringLiteral("inventory_valuation"),
            {QStringLiteral("reports.inventoryValuation.colSku"),
             QStringLiteral("reports.inventoryValuation.colProductName"),
             QStringLiteral("reports.inventoryValuation.colStock"),
             QStringLiteral("reports.inventoryValuation.colCostPerUnit"),
             QStringLiteral("reports.inventoryValuation.colTotalValueExport"),
             QStringLiteral("reports.common.statusLabel")},
            {{"SKU-1", "Tea, green", "7.6", "2.50", "19.00", "low"},
             {"", "Cup", "2.5", "0.13", "0.31", "healthy"},
             {"S-3", "Jar", "0", "4.00", "0.00", "out"}}),
        layoutCase<LowStockRow>(
            QStringLiteral("low stock"), ReportCsvLayouts::lowStock(),
            {{QStringLiteral("Milk"), QStringLiteral("Dairy"), 2.4, 5, QStringLiteral("Acme"), kMarch3},
             {QStringLiteral("Salt"), QStringLiteral("Pantry"), 1, 3, std::nullopt, std::nullopt}},
            QStringLiteral("low_stock"),
            {QStringLiteral("reports.lowStock.colProduct"), QStringLiteral("reports.common.categoryLabel"),
             QStringLiteral("reports.lowStock.colCurrentStock"), QStringLiteral("reports.lowStock.colMinimumStock"),
             QStringLiteral("reports.common.supplierColumnLabel"),
             QStringLiteral("reports.lowStock.colLastStockEntry")},
            {{"Milk", "Dairy", "2.4", "5", "Acme", "2025-03-03"}, {"Salt", "Pantry", "1", "3", "-", "-"}}),
        layoutCase<OutOfStockRow>(
            QStringLiteral("out of stock"), ReportCsvLayouts::outOfStock(),
            {{QStringLiteral("Soap"), QStringLiteral("Home"), std::nullopt, std::nullopt, std::nullopt},
             {QStringLiteral("Rice"), QStringLiteral("Pantry"), QStringLiteral("Acme"), kMarch3, 10}},
            QStringLiteral("out_of_stock"),
            {QStringLiteral("reports.outOfStock.colProduct"), QStringLiteral("reports.common.categoryLabel"),
             QStringLiteral("reports.common.supplierColumnLabel"), QStringLiteral("reports.outOfStock.colLastSale"),
             QStringLiteral("reports.outOfStock.colDaysOutOfStock")},
            {{"Soap", "Home", "-", "Never", "-"}, {"Rice", "Pantry", "Acme", "2025-03-03", "10"}}),
        layoutCase<StockMovementRow>(
            QStringLiteral("stock movement"), ReportCsvLayouts::stockMovement(),
            {{kMarch3, QStringLiteral("SKU-1"), StockMovementType::purchase, 5, QStringLiteral("R-1"),
              QStringLiteral("Ali"), QStringLiteral("Delivery")},
             {kMarch3, QStringLiteral("SKU-2"), StockMovementType::sale, -2, QStringLiteral("S-1"), QString(),
              std::nullopt},
             {kMarch3, QString(), StockMovementType::adjustment, 0, QStringLiteral("A-1"), QStringLiteral("Sara"),
              QStringLiteral("Count")},
             {kMarch3, QStringLiteral("SKU-3"), StockMovementType::adjustment, 2.6, QStringLiteral("A-2"), QString(),
              QString()}},
            QStringLiteral("stock_movement"),
            {QStringLiteral("reports.stockMovement.colDateTimeSlash"),
             QStringLiteral("reports.stockMovement.colProductSku"), QStringLiteral("reports.stockMovement.colType"),
             QStringLiteral("reports.stockMovement.colQty"), QStringLiteral("reports.stockMovement.colRefId"),
             QStringLiteral("reports.stockMovement.colUser"), QStringLiteral("reports.common.reasonLabel")},
            {{"2025-03-03 09:05", "SKU-1", "purchase", "+5", "R-1", "Ali", "Delivery"},
             {"2025-03-03 09:05", "SKU-2", "sale", "-2", "S-1", "Shop owner", "-"},
             {"2025-03-03 09:05", "", "adjustment", "0", "A-1", "Sara", "Count"},
             {"2025-03-03 09:05", "SKU-3", "adjustment", "+2.6", "A-2", "Shop owner", "-"}}),
        layoutCase<SupplierPurchasesRow>(
            QStringLiteral("supplier purchases"), ReportCsvLayouts::supplierPurchases(),
            {{QStringLiteral("Acme"), 3, 12, 1234.5, kMarch3}, {QStringLiteral("Beta"), 0, 0, 0, std::nullopt}},
            QStringLiteral("supplier_purchases"),
            {QStringLiteral("reports.common.supplierColumnLabel"), QStringLiteral("reports.common.ordersLabel"),
             QStringLiteral("reports.common.itemsLabel"), QStringLiteral("reports.supplierPurchases.colTotalCost"),
             QStringLiteral("reports.supplierPurchases.colLastPurchase")},
            {{"Acme", "3", "12", "1234.50", "2025-03-03"}, {"Beta", "0", "0", "0.00", "-"}}),
        layoutCase<StockAdjustmentHistoryRow>(
            QStringLiteral("adjustment history"), ReportCsvLayouts::stockAdjustmentHistory(),
            {{QStringLiteral("ADJ-1"), QStringLiteral("Damaged"), 2, -12.5, QStringLiteral("Sara"),
              QStringLiteral("draft"), kMarch3}},
            QStringLiteral("stock_adjustment_history"),
            {QStringLiteral("reports.stockAdjustmentHistory.colAdjustmentNumber"),
             QStringLiteral("reports.common.reasonLabel"), QStringLiteral("reports.common.itemsLabel"),
             QStringLiteral("reports.stockAdjustmentHistory.colValueImpact"),
             QStringLiteral("stockAdjustments.createdByLabel"), QStringLiteral("reports.common.statusLabel"),
             QStringLiteral("reports.stockAdjustmentHistory.colDate")},
            {{"ADJ-1", "Damaged", "2", "-12.50", "Sara", "draft", "2025-03-03"}}),
    };
}

class ReportCsvLayoutsTest : public ::testing::Test {
protected:
    void SetUp() override { Localization::instance().setLocale(QStringLiteral("en")); }
    void TearDown() override { Localization::instance().setLocale(QStringLiteral("en")); }
};

}  // namespace

TEST_F(ReportCsvLayoutsTest, EachReportWritesItsBaseNameHeadersAndValueTexts) {
    for (const LayoutCase& c : cases()) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(c.baseName, c.expectedBase);
        EXPECT_EQ(c.headerKeys, c.expectedKeys);
        const QStringList headers = c.headers();
        ASSERT_EQ(headers.size(), c.expectedKeys.size());
        for (qsizetype i = 0; i < headers.size(); ++i) {
            EXPECT_TRUE(Localization::instance().hasKey(c.expectedKeys[i])) << c.expectedKeys[i].toStdString();
            EXPECT_EQ(headers[i], trKey(c.expectedKeys[i]));
        }
        const QList<QStringList> rows = c.rows();
        ASSERT_EQ(rows.size(), c.expectedRows.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i], c.expectedRows[i]) << "row " << i;
            EXPECT_EQ(rows[i].size(), headers.size()) << "row " << i;
        }
    }
}

// Headers and the never label follow the language at the moment of the export; dates and
// numbers never take the language's digits.
TEST_F(ReportCsvLayoutsTest, ArabicTranslatesWordsButKeepsDigitsAndDates) {
    Localization::instance().setLocale(QStringLiteral("ar"));
    for (const LayoutCase& c : cases()) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(c.headers(), translatedHeaders(c.expectedKeys));
        EXPECT_NE(c.headers().first(), c.expectedKeys.first());
    }
    const QStringList never = ReportCsvLayouts::outOfStock().row(
        {QStringLiteral("Soap"), QStringLiteral("Home"), std::nullopt, std::nullopt, std::nullopt});
    EXPECT_EQ(never[3], trKey("reports.common.neverLabel"));
    EXPECT_NE(never[3], QStringLiteral("Never"));
    const QStringList sold =
        ReportCsvLayouts::supplierPurchases().row({QStringLiteral("Acme"), 3, 12, 1234.5, kMarch3});
    EXPECT_EQ(sold, (QStringList{"Acme", "3", "12", "1234.50", "2025-03-03"}));
    EXPECT_EQ(ReportTexts::dateTime(kMarch3), QStringLiteral("2025-03-03 09:05"));
}

TEST(ReportValueTexts, FixedRoundsHalvesAwayFromZeroAndKeepsItsDecimals) {
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    const Case table[] = {
        {7.6, 0, "8"},
        {2.4, 0, "2"},
        {2.5, 0, "3"},
        {-2.5, 0, "-3"},
        {99.5, 0, "100"},
        {0.125, 2, "0.13"},
        {1234.5, 2, "1234.50"},
        {1e6, 2, "1000000.00"},
        {0, 2, "0.00"},
        {-12.5, 2, "-12.50"},
        {1.005, 2, "1.00"},
        {1e21, 2, "1e+21"},
        {std::numeric_limits<double>::quiet_NaN(), 2, "NaN"},
    };
    for (const Case& c : table) {
        EXPECT_EQ(ReportTexts::fixed(c.value, c.decimals), QString::fromLatin1(c.text))
            << c.value << " / " << c.decimals;
    }
}

TEST(ReportValueTexts, SignedQuantityMarksOnlyPositiveMovements) {
    EXPECT_EQ(ReportTexts::signedQuantity(5), QStringLiteral("+5"));
    EXPECT_EQ(ReportTexts::signedQuantity(-2), QStringLiteral("-2"));
    EXPECT_EQ(ReportTexts::signedQuantity(0), QStringLiteral("0"));
    // Weighed goods keep their fraction.
    EXPECT_EQ(ReportTexts::signedQuantity(2.6), QStringLiteral("+2.6"));
    EXPECT_EQ(ReportTexts::signedQuantity(-2.6), QStringLiteral("-2.6"));
}
