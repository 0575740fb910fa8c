/*
 * Sets up what the point-of-sale tests share: a test database with the rows that products refer
 * to, and a datasource and a settings repository that both work on that database. Tests add rows
 * with the insert helpers, build products in memory, and make cubits over the shared sources, so
 * whatever a cubit writes can be read back through the database member.
 */
#pragma once

#include "features/pos/data/datasources/pos_datasource.h"
#include "features/pos/presentation/cubit/pos_cubit.h"
#include "features/settings/data/datasources/settings_local_datasource.h"
#include "features/settings/data/repositories/settings_repository.h"
#include "support/test_database.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// A real database with one category and unit, the sale writer and the settings read.
class PosFixture : public ::testing::Test {
protected:
    // The category and the unit have to exist before any product, because insertProduct refers to
    // both by id 1.
    void SetUp() override {
        database.exec("INSERT INTO categories (id, name) VALUES (1, 'Drinks')");
        database.exec("INSERT INTO units (id, name, symbol) VALUES (1, 'Piece', 'pc')");
        datasource = std::make_shared<PosDatasource>(database.shared());
        // Only the local row is read: no backend, no preference markers.
        settings = std::make_shared<SettingsRepository>(std::make_shared<SettingsLocalDatasource>(database.shared()),
                                                        nullptr, nullptr);
    }

    // The values are spliced into the SQL text, so names and ids must not contain a single quote.
    // Without a SKU the product gets "SKU-" and its id, which differs from product to product.
    void insertProduct(const std::string& id, const std::string& name, double stock, double cost, double price,
                       const std::string& sku = "") {
        database.exec("INSERT INTO products (id, name, sku, category_id, unit_id, cost_price, selling_price, "
                      "current_stock) VALUES ('" +
                      id + "', '" + name + "', " + "'" + (sku.empty() ? "SKU-" + id : sku) + "'" + ", 1, 1, " +
                      std::to_string(cost) + ", " + std::to_string(price) + ", " + std::to_string(stock) + ")");
    }
    // The settings live in the single row with id 1. Replacing it resets the columns not named
    // here to their defaults.
    void setTax(bool enabled, double percentage, bool pricesIncludeTax = false) {
        database.exec("INSERT OR REPLACE INTO settings (id, store_name, tax_enabled, tax_percentage, "
                      "prices_include_tax) VALUES (1, 'Shop', " +
                      std::to_string(enabled ? 1 : 0) + ", " + std::to_string(percentage) + ", " +
                      std::to_string(pricesIncludeTax ? 1 : 0) + ")");
    }

    // Builds the product in memory only; to sell it, a row with the same id must be inserted too.
    // It counts as out of stock at exactly 0, so neither 0.5 nor an absent figure sets the flag.
    static PosProductPtr product(const char* id, const char* name, double price, std::optional<double> stock,
                                 double cost = 0, const char* sku = nullptr, const char* barcode = nullptr) {
        PosProduct p;
        p.productId = QString::fromLatin1(id);
        p.name = QString::fromLatin1(name);
        p.sellingPrice = price;
        p.costPrice = cost;
        p.currentStock = stock;
        p.isOutOfStock = stock && *stock == 0;
        p.categoryName = QStringLiteral("Drinks");
        if (sku) p.sku = QString::fromLatin1(sku);
        if (barcode) p.barcode = QString::fromLatin1(barcode);
        return std::make_shared<const PosProduct>(std::move(p));
    }

    std::unique_ptr<PosCubit> makeCubit() { return std::make_unique<PosCubit>(datasource, settings); }

    // Declared first and so destroyed last, after the datasource and the repository built on it.
    TestDatabase database;
    std::shared_ptr<PosDatasource> datasource;
    std::shared_ptr<SettingsRepository> settings;
};
