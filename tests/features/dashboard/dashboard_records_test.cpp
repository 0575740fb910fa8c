#include "features/dashboard/data/models/low_stock_product.h"
#include "features/dashboard/data/models/recent_sale.h"
#include "features/dashboard/data/models/recent_stock_entry.h"

#include <gtest/gtest.h>

TEST(DashboardRecords, ReadRowsWithTheirDefaults) {
    const LowStockProductRef low =
        LowStockProductRef::fromMap({{"id", "p-1"}, {"name", "Tea"}, {"current_stock", 2.7}, {"min_stock", qint64(5)}});
    EXPECT_EQ(low.currentStock, 2);
    EXPECT_EQ(low.minStock, 5);

    const QVariantMap saleRow{{"sale_id", "s-1"},           {"created_at", "2024-03-05 14:07:09"},
                              {"cashier_name", QVariant()}, {"total_amount", 12.0},
                              {"status", QVariant()},       {"payment_method", QVariant()},
                              {"tax_enabled", QVariant()},  {"sale_item_id", "si-1"},
                              {"quantity", qint64(2)},      {"selling_price", 6.0},
                              {"product_id", "p-1"},        {"name", "Tea"},
                              {"product_price", 7.0},       {"cost_price_at_sale", QVariant()},
                              {"product_cost_price", 3.0}};
    const RecentSaleRef sale = RecentSaleRef::fromMap(saleRow);
    EXPECT_EQ(sale.cashierName, QStringLiteral("Admin"));
    EXPECT_EQ(sale.paymentMethod, PaymentMethod::cash);
    EXPECT_EQ(sale.status, SaleStatus::completed);
    EXPECT_FALSE(sale.taxEnabled);
    EXPECT_TRUE(sale.items.isEmpty());
    const RecentSaleItemRef item = RecentSaleItemRef::fromMap(saleRow);
    EXPECT_DOUBLE_EQ(item.product.costPrice, 3.0);
    EXPECT_DOUBLE_EQ(item.product.sellingPrice, 7.0);
    EXPECT_DOUBLE_EQ(item.sellingPrice, 6.0);

    const QVariantMap entryRow{{"stock_entry_id", "e-1"},
                               {"supplier_id", QVariant()},
                               {"company_name", "Nile"},
                               {"total_cost", qint64(40)},
                               {"receipt_date", "2024-03-05 09:00:00"},
                               {"line_id", "l-1"},
                               {"product_id", "p-1"},
                               {"product_name", "Tea"},
                               {"sku", "T-1"},
                               {"quantity", 4.0},
                               {"cost_price", 10.0}};
    const RecentStockEntryRef entry = RecentStockEntryRef::fromMap(entryRow);
    EXPECT_EQ(entry.status, dashboard::StockEntryStatus::received);
    EXPECT_FALSE(entry.supplier.id.has_value());
    EXPECT_EQ(RecentStockEntryLineRef::fromMap(entryRow).product.sku, QStringLiteral("T-1"));

    QVariantMap noCompany = entryRow;
    noCompany.remove("company_name");
    EXPECT_THROW(RecentStockEntryRef::fromMap(noCompany), std::runtime_error);
}
