#include "features/stock_receipts/data/models/stock_entry_model.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

TEST(StockEntryRecords, TotalsAndTheStoredRow) {
    StockEntryModel empty{"e-0", SupplierRef{}, QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3, 250)), {}};
    EXPECT_DOUBLE_EQ(empty.totalQuantity(), 0);
    EXPECT_DOUBLE_EQ(empty.totalCost(), 0);
    const QVariantMap row = empty.toMap();
    EXPECT_EQ(row.value("total_items").toInt(), 0);
    EXPECT_EQ(row.value("receipt_date").toString(), QStringLiteral("2024-03-05 09:07:03"));
    const QRegularExpression stored(QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$)"));
    EXPECT_TRUE(stored.match(row.value("created_at").toString()).hasMatch());
    EXPECT_TRUE(stored.match(row.value("updated_at").toString()).hasMatch());

    StockEntryModel entry = empty;
    entry.lines = {StockEntryLineModel{"l-1", ProductRef{}, {}, {}, {}, 2, 1.5},
                   StockEntryLineModel{"l-2", ProductRef{}, {}, {}, {}, 3, 2.0}};
    EXPECT_DOUBLE_EQ(entry.totalQuantity(), 5);
    EXPECT_DOUBLE_EQ(entry.totalCost(), 9);
}

TEST(StockEntryRecords, ReadsJoinedRows) {
    const QVariantMap row{{"stock_entry_id", "e-1"},
                          {"receipt_date", "2024-03-05 09:07:03"},
                          {"created_at", "2024-03-05T09:07:03.5"},
                          {"updated_at", "2024-03-05 09:07:03"},
                          {"note", QVariant()},
                          {"supplier_id", "s-1"},
                          {"company_name", "Nile Traders"},
                          {"line_id", "l-1"},
                          {"product_id", "p-1"},
                          {"product_name", "Tea"},
                          {"sku", QVariant()},
                          {"unit_id", qint64(3)},
                          {"unit_name", "Box"},
                          {"symbol", "bx"},
                          {"quantity", 2.0},
                          {"cost_price", qint64(4)}};
    const StockEntryModel entry = StockEntryModel::fromMap(row);
    EXPECT_EQ(entry.status, StockEntryStatus::verified);
    EXPECT_TRUE(entry.lines.isEmpty());
    EXPECT_EQ(entry.supplier.companyName, QStringLiteral("Nile Traders"));
    const StockEntryLineModel line = StockEntryLineModel::fromMap(row);
    EXPECT_EQ(line.unitId, QStringLiteral("3"));
    EXPECT_EQ(line.quantity, 2);
    EXPECT_DOUBLE_EQ(line.costPrice, 4);
    const StockEntryLineModel edited = line.copyWith(ProductRef{QStringLiteral("p-2"), "Sugar", std::nullopt}, 5, 1);
    EXPECT_EQ(edited.id, line.id);
    EXPECT_EQ(edited.unitName, line.unitName);
    EXPECT_EQ(edited.product.productName, QStringLiteral("Sugar"));

    QVariantMap bad = row;
    bad["quantity"] = "two";
    EXPECT_THROW(StockEntryLineModel::fromMap(bad), std::runtime_error);
    bad = row;
    bad["receipt_date"] = "5/3/2024";
    EXPECT_THROW(StockEntryModel::fromMap(bad), std::runtime_error);
}

TEST(StockEntryRecords, FilterClearFlagsWin) {
    const StockEntryFilter filter =
        StockEntryFilter{}.copyWith(QStringLiteral("s-1"), std::nullopt, StockEntryStatus::pending);
    EXPECT_EQ(filter.supplierId, QStringLiteral("s-1"));
    const StockEntryFilter cleared = filter.copyWith(QStringLiteral("s-2"), std::nullopt, std::nullopt, true);
    EXPECT_FALSE(cleared.supplierId.has_value());
    EXPECT_EQ(cleared.status, StockEntryStatus::pending);
}
