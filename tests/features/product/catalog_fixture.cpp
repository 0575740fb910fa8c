#include "catalog_fixture.h"

CatalogFixture::CatalogFixture() : datasource(std::make_shared<ProductLocalDatasource>(db.shared())) {
    db.exec("INSERT INTO categories (id, name) VALUES (1, 'Drinks'), (2, 'Snacks');"
            "INSERT INTO units (id, name, symbol) VALUES (1, 'Piece', 'pc'), (2, 'Kilogram', 'kg')");
}

ProductModel CatalogFixture::product(const QString& id, const QString& sku, const QString& name, qint64 categoryId,
                                     qint64 unitId) {
    return ProductModel{.id = id,
                        .categoryId = categoryId,
                        .unitId = unitId,
                        .costPrice = 1.5,
                        .sellingPrice = 2.25,
                        .minStock = 3,
                        .sku = sku,
                        .name = name};
}

void CatalogFixture::insertProduct(const std::string& id, const std::string& name, const std::string& sku,
                                   int categoryId, int unitId, double stock, double minStock,
                                   const std::string& createdAt, const std::string& barcode) {
    db.exec("INSERT INTO products (id, name, sku, barcode, category_id, unit_id, cost_price, selling_price, min_stock, "
            "current_stock, created_at, updated_at) VALUES ('" +
            id + "', '" + name + "', '" + sku + "', " + barcode + ", " + std::to_string(categoryId) + ", " +
            std::to_string(unitId) + ", 1, 2, " + std::to_string(minStock) + ", " + std::to_string(stock) + ", '" +
            createdAt + "', '" + createdAt + "')");
}

void CatalogFixture::addCharacteristic(const std::string& id, const std::string& name, const std::string& type,
                                       int categoryId, int required, int order, int active) {
    db.exec(
        "INSERT INTO characteristics (id, name, internal_key, data_type, is_active, created_at, updated_at) VALUES ('" +
        id + "', '" + name + "', 'K" + id + "', '" + type + "', " + std::to_string(active) + ", 'x', 'x')");
    if (categoryId > 0)
        db.exec("INSERT INTO category_characteristics (category_id, characteristic_id, display_order, is_required) "
                "VALUES (" +
                std::to_string(categoryId) + ", '" + id + "', " + std::to_string(order) + ", " +
                std::to_string(required) + ")");
}

void CatalogFixture::addOption(const std::string& id, const std::string& characteristicId, const std::string& value) {
    db.exec("INSERT INTO characteristic_options (id, characteristic_id, value) VALUES ('" + id + "', '" +
            characteristicId + "', '" + value + "')");
}

void CatalogFixture::addSaleLines(const std::string& productId, int count) {
    db.exec("INSERT OR IGNORE INTO sales (id) VALUES ('sale')");
    for (int i = 0; i < count; ++i)
        db.exec("INSERT INTO sale_items (id, sale_id, product_id, quantity, selling_price, total) VALUES ('" +
                productId + "-line" + std::to_string(i) + "', 'sale', '" + productId + "', 1, 1, 1)");
}

std::string CatalogFixture::storedValues(const std::string& productId) {
    return db.scalar(
        "SELECT GROUP_CONCAT(line, ' ; ') FROM (SELECT c AS characteristic, c || ':' || IFNULL(t, '-') || '|' || "
        "IFNULL(n, '-') || '|' || IFNULL(d, '-') || '|' || IFNULL(b, '-') || '|' || IFNULL(o, '') AS line FROM ("
        "SELECT v.characteristic_id AS c, v.text_val AS t, v.number_val AS n, v.date_val AS d, v.boolean_val AS b, "
        "(SELECT GROUP_CONCAT(characteristic_option_id, ',') FROM (SELECT characteristic_option_id FROM "
        "product_characteristic_options o WHERE o.product_id = v.product_id AND o.characteristic_id = "
        "v.characteristic_id ORDER BY characteristic_option_id)) AS o FROM product_characteristic_values v "
        "WHERE v.product_id = '" +
        productId +
        "'"
        " UNION ALL SELECT o.characteristic_id, NULL, NULL, NULL, NULL, GROUP_CONCAT(o.characteristic_option_id, ',') "
        "FROM product_characteristic_options o WHERE o.product_id = '" +
        productId +
        "' AND NOT EXISTS (SELECT 1 FROM "
        "product_characteristic_values v WHERE v.product_id = o.product_id AND v.characteristic_id = "
        "o.characteristic_id) GROUP BY o.characteristic_id) ORDER BY characteristic)");
}
