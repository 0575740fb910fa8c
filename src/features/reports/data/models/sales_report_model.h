#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>

namespace reports {

struct SalesReportSummary {
    double revenue = 0;
    double grossProfit = 0;
    std::int64_t orders = 0;
    double averageOrderValue = 0;
    double taxCollected = 0;
};

// One day that has sales.
struct SalesTrendPoint {
    double revenue = 0;
    double profit = 0;
    QDate day;
};

struct SalesReportRow {
    QString invoiceId;
    // What the sale's receipt is headed with: the tax invoice's number where one was issued,
    // else the till's number of the sale; empty for a sale stored with neither.
    QString invoiceNumber;
    QDateTime createdAt;
    QString cashier;
    QString paymentMethod;
    double subtotal = 0;
    double discount = 0;
    double tax = 0;
    double grandTotal = 0;
    QString status;
};

// One page of sales rows and the total that match the filters.
struct SalesReportRows {
    QList<SalesReportRow> rows;
    std::int64_t total = 0;
};

struct SalesReportData {
    SalesReportSummary summary;
    QList<SalesTrendPoint> trend;  // oldest day first
    QList<SalesReportRow> rows;    // one page
    std::int64_t total = 0;        // sales that match the filters
};

}  // namespace reports
