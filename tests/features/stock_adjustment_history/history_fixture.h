#pragma once

#include "features/stock_adjustment_history/data/datasources/stock_adjustment_history_datasource.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

// A real database with one category and unit, and the history's data access over it.
// Adjustments are written with SQL, as the editor stores them.
class HistoryFixture : public ::testing::Test {
protected:
    HistoryFixture();

    struct Line {
        std::string productId;
        double quantity;
        double currentStock = 10;
    };

    void insertProduct(const std::string& id, const std::string& name, const std::string& sku = "");
    // createdAt as stored ("2026-12-14 10:00:00").
    void insertAdjustment(const std::string& id, const std::string& createdAt, const std::string& reason = "damaged",
                          const std::string& status = "completed", const std::string& createdBy = "Admin",
                          double valueChange = 0, const std::vector<Line>& lines = {});
    // The stored local time text of now plus the given seconds.
    static std::string storedNowPlus(qint64 seconds);

    ApiResult<stock_adjustment_history::AdjustmentList> load();

    TestDatabase db;
    std::shared_ptr<stock_adjustment_history::StockAdjustmentHistoryDatasource> datasource;

private:
    int lineCounter_ = 0;
};
