#pragma once

#include <QList>
#include <QString>

#include <cstdint>

namespace reports {

// Revenue is net of discount and of VAT (SalesFigures): VAT is never profit.
struct ProfitReportSummary {
    double revenue = 0;
    double cost = 0;
    double profit = 0;
    double marginPercent = 0;
};

struct ProfitReportRow {
    QString invoiceId;
    QString invoiceNumber;  // the till's number; empty for a sale stored without one
    double revenue = 0;
    double cost = 0;
    double profit = 0;
    double marginPercent = 0;
};

struct ProfitReportData {
    ProfitReportSummary summary;
    QList<ProfitReportRow> rows;  // one page (every row, in an export)
    std::int64_t total = 0;
};

}  // namespace reports
