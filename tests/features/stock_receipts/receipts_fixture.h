#pragma once

#include "core/storage/box_store.h"
#include "features/stock_receipts/data/datasources/stock_entry_datasource.h"
#include "support/test_admin_lock.h"
#include "support/test_database.h"

#include "support/test_env.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

// A real database with one unit, one category, products P (stock 0) and Q (stock 20),
// suppliers s1 "Nile Foods" and s2 "Delta Farms", and the registry wired as the
// application does (receipts, suppliers, products, administrator lock).
class ReceiptsFixture : public ::testing::Test {
protected:
    ReceiptsFixture();
    ~ReceiptsFixture() override;

    static StockEntryLineModel line(const QString& id, const QString& productId, qint64 quantity, double cost);
    static StockEntryModel receipt(const QString& id, const QString& supplierId, QList<StockEntryLineModel> lines,
                                   const QDateTime& date = QDateTime(QDate(2025, 3, 5), QTime(9, 7, 3, 250)));
    double stock(const std::string& productId);
    double cost(const std::string& productId);

    static constexpr const char* kAdminPassword = TestAdminLock::kPassword;

    TestDatabase db;
    std::shared_ptr<StockEntryDatasource> datasource;
    TestAdminLock adminLock;
};
