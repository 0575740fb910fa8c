#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>

namespace reports {

struct StockAdjustmentHistorySummary {
    std::int64_t adjustments = 0;
    double valueImpact = 0;
};

struct StockAdjustmentHistoryRow {
    QString adjustmentId;
    QString reason;  // empty when none
    std::int64_t items = 0;
    double valueImpact = 0;
    QString createdBy;  // empty when none
    QString status;     // as stored, such as "draft"
    QDateTime createdAt;
};

struct StockAdjustmentHistoryData {
    StockAdjustmentHistorySummary summary;
    QList<StockAdjustmentHistoryRow> rows;  // one page
    std::int64_t total = 0;
};

}  // namespace reports
