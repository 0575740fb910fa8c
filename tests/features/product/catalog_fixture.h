#pragma once

#include "features/product/data/datasources/product_local_datasource.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

// A real database with two categories (1 Drinks, 2 Snacks) and two units (1 Piece,
// 2 Kilogram), and the product data access over it.
class CatalogFixture : public ::testing::Test {
protected:
    CatalogFixture();

    TestDatabase db;
    std::shared_ptr<ProductLocalDatasource> datasource;

    static ProductModel product(const QString& id, const QString& sku, const QString& name, qint64 categoryId = 1,
                                qint64 unitId = 1);
    // Inserts straight into the table; createdAt as stored.
    void insertProduct(const std::string& id, const std::string& name, const std::string& sku, int categoryId,
                       int unitId, double stock, double minStock, const std::string& createdAt,
                       const std::string& barcode = "NULL");
    void addCharacteristic(const std::string& id, const std::string& name, const std::string& type, int categoryId = 0,
                           int required = 0, int order = 0, int active = 1);
    void addOption(const std::string& id, const std::string& characteristicId, const std::string& value);
    void addSaleLines(const std::string& productId, int count);
    // "characteristic:text|number|date|bool|opt,opt" rows of a product, ordered by characteristic.
    std::string storedValues(const std::string& productId);
};
