#include "adjustment_fixture.h"

#include "support/test_env.h"

#include <QUuid>

using namespace stock_adjustment;

AdjustmentFixture::AdjustmentFixture() : datasource(std::make_shared<StockAdjustmentDatasource>(db.shared())) {
    db.exec("INSERT INTO categories (id, name) VALUES (1, 'Drinks');"
            "INSERT INTO units (id, name, symbol) VALUES (1, 'pcs', 'pc')");
    insertProduct("x", "Cola", 10, 2, 3, "'4006381333931'");
    insertProduct("y", "Chips", 2, 4, 0);
}

void AdjustmentFixture::insertProduct(const std::string& id, const std::string& name, double stock, double cost,
                                      double minStock, const std::string& barcode) {
    db.exec("INSERT INTO products (id, name, sku, barcode, category_id, unit_id, cost_price, selling_price, min_stock, "
            "current_stock, created_at, updated_at) VALUES ('" +
            id + "', '" + name + "', 'SKU-" + id + "', " + barcode + ", 1, 1, " + std::to_string(cost) + ", 9, " +
            std::to_string(minStock) + ", " + std::to_string(stock) +
            ", '2025-01-01 10:00:00', '2025-01-01 10:00:00')");
}

StockAdjustmentItemModel AdjustmentFixture::line(const std::string& productId, qint64 quantity) {
    return StockAdjustmentItemModel{
        .id = QUuid::createUuid().toString(QUuid::WithoutBraces),
        .productId = QString::fromStdString(productId),
        .productName = QString::fromStdString(db.scalar("SELECT name FROM products WHERE id = '" + productId + "'")),
        .sku = QString::fromStdString(db.scalar("SELECT sku FROM products WHERE id = '" + productId + "'")),
        .currentStock = stockOf(productId),
        .minStock = std::stod(db.scalar("SELECT min_stock FROM products WHERE id = '" + productId + "'")),
        .costPrice = std::stod(db.scalar("SELECT cost_price FROM products WHERE id = '" + productId + "'")),
        .adjustmentQuantity = quantity};
}

double AdjustmentFixture::stockOf(const std::string& productId) {
    return std::stod(db.scalar("SELECT current_stock FROM products WHERE id = '" + productId + "'"));
}
