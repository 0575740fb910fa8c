#pragma once

#include "core/storage/box_store.h"
#include "features/suppliers/data/datasources/supplier_local_datasource.h"
#include "support/test_admin_lock.h"
#include "support/test_database.h"

#include "support/test_env.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

// A real database with the supplier data access registered as the application does, and
// the administrator lock with a known password.
class SuppliersFixture : public ::testing::Test {
protected:
    SuppliersFixture();
    ~SuppliersFixture() override;

    static SupplierModel supplier(const QString& id, const QString& name, const QString& phone, const QString& email,
                                  const QDateTime& time = QDateTime(QDate(2025, 3, 5), QTime(9, 7, 3, 250)));
    // Stores a supplier through the data source.
    void store(const SupplierModel& supplier);
    // A receipt (with no lines) of the supplier, so the foreign key holds it.
    void addReceiptFor(const std::string& supplierId);

    static constexpr const char* kAdminPassword = TestAdminLock::kPassword;

    TestDatabase db;
    std::shared_ptr<SupplierLocalDatasource> datasource;
    TestAdminLock adminLock;
};
