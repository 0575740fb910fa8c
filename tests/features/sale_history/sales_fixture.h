#pragma once

#include "features/sale_history/data/datasources/sale_history_datasource.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

// A real database with one category and unit, and the sales history's data access over it.
class SalesFixture : public ::testing::Test {
protected:
    SalesFixture();

    struct Line {
        std::string productId;
        double quantity = 1;
        double price = 1;
    };

    void addProduct(const std::string& id, const std::string& name, double price = 2, double cost = 1);
    // A sales row as the point of sale writes it; paymentSql is an SQL literal ('card', NULL).
    void addSale(const std::string& id, const std::string& createdAt, double total,
                 const std::vector<Line>& lines = {{"p1", 1, 1}}, const std::string& paymentSql = "'cash'");
    // The stored text of a local time.
    static std::string stamp(const QDateTime& time);

    TestDatabase db;
    std::shared_ptr<SaleHistoryDatasource> datasource;

private:
    int lineCount_ = 0;
};
