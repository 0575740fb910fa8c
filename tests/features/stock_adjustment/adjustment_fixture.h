#pragma once

#include "features/stock_adjustment/data/datasources/stock_adjustment_datasource.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

// A real database with products X (stock 10, cost 2, minimum 3) and Y (stock 2, cost 4,
// minimum 0), and the adjustment data access over it.
class AdjustmentFixture : public ::testing::Test {
protected:
    AdjustmentFixture();

    TestDatabase db;
    std::shared_ptr<stock_adjustment::StockAdjustmentDatasource> datasource;

    void insertProduct(const std::string& id, const std::string& name, double stock, double cost, double minStock,
                       const std::string& barcode = "NULL");
    // A line of the product as stored now, with this quantity.
    stock_adjustment::StockAdjustmentItemModel line(const std::string& productId, qint64 quantity);
    double stockOf(const std::string& productId);
};
