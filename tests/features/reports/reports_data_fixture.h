#pragma once

#include "features/reports/data/models/report_filter_state.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <memory>
#include <optional>
#include <ostream>
#include <string>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

// A real database for the reports: categories 1 Drinks and 2 Snacks, unit 1, and helpers
// that write products, sales, receipts and adjustments straight into the tables.
// "Now" is pinned to 2025-03-05 12:00:00.
class ReportsDataFixture : public ::testing::Test {
public:
    static QDateTime now() { return QDateTime(QDate(2025, 3, 5), QTime(12, 0)); }
    static reports::ReportClock clock() {
        return [] { return now(); };
    }

protected:
    ReportsDataFixture();

    // The initial filters: last 7 days up to now, completed sales only.
    static reports::ReportFilterState filters() { return reports::ReportFilterState::initial(now()); }
    // The initial filters over a range given as stored texts.
    static reports::ReportFilterState between(const std::string& start, const std::string& end);

    void addProduct(const std::string& id, const std::string& name, const std::optional<std::string>& sku,
                    int categoryId, double cost, double stock, double minStock = 0);
    void addSale(const std::string& id, const std::string& createdAt, double subtotal, double discount = 0,
                 double tax = 0, const std::string& status = "completed", const std::string& payment = "cash",
                 const std::string& cashier = "Admin");
    void addSaleLine(const std::string& saleId, const std::string& productId, double quantity,
                     std::optional<double> costAtSale);
    void addSupplier(const std::string& id, const std::string& name);
    void addReceipt(const std::string& id, const std::string& supplierId, const std::string& receiptDate,
                    int totalItems = 1, double totalCost = 0);
    void addReceiptLine(const std::string& receiptId, const std::string& productId, double quantity, double cost = 1);
    void addAdjustment(const std::string& id, const std::string& createdAt, const std::string& status = "completed",
                       double valueChange = 0, const std::string& reason = "Count");
    void addAdjustmentLine(const std::string& adjustmentId, const std::string& productId, double quantity);

    TestDatabase db;

private:
    int lines_ = 0;
};
