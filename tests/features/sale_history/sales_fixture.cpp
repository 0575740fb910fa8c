#include "sales_fixture.h"

SalesFixture::SalesFixture() : datasource(std::make_shared<SaleHistoryDatasource>(db.shared())) {
    db.exec("INSERT INTO categories (id, name) VALUES (1, 'Drinks')");
    db.exec("INSERT INTO units (id, name, symbol) VALUES (1, 'Piece', 'pc')");
    addProduct("p1", "Green tea");
}

void SalesFixture::addProduct(const std::string& id, const std::string& name, double price, double cost) {
    db.exec("INSERT INTO products (id, name, sku, category_id, unit_id, cost_price, selling_price) VALUES ('" + id +
            "', '" + name + "', 'SKU-" + id + "', 1, 1, " + std::to_string(cost) + ", " + std::to_string(price) + ")");
}

void SalesFixture::addSale(const std::string& id, const std::string& createdAt, double total,
                           const std::vector<Line>& lines, const std::string& paymentSql) {
    db.exec("INSERT INTO sales (id, subtotal, total_amount, created_at, updated_at, payment_method, cashier_name) "
            "VALUES ('" +
            id + "', " + std::to_string(total) + ", " + std::to_string(total) + ", '" + createdAt + "', '" + createdAt +
            "', " + paymentSql + ", 'Mona')");
    for (const Line& line : lines) {
        const std::string lineId = id + "-" + std::to_string(++lineCount_);
        db.exec("INSERT INTO sale_items (id, sale_id, product_id, quantity, selling_price, total) VALUES ('" + lineId +
                "', '" + id + "', '" + line.productId + "', " + std::to_string(line.quantity) + ", " +
                std::to_string(line.price) + ", " + std::to_string(line.quantity * line.price) + ")");
    }
}

std::string SalesFixture::stamp(const QDateTime& time) {
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}
