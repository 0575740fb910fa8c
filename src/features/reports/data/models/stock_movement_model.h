#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace reports {

enum class StockMovementType { sale, purchase, adjustment };

struct StockMovementSummary {
    double totalInbound = 0;
    double totalOutbound = 0;
    double totalAdjustments = 0;  // sizes, whatever their sign
};

// One day with movements; the day itself is not kept.
struct StockMovementTrendPoint {
    double inbound = 0;
    double outbound = 0;
};

struct StockMovementRow {
    QDateTime movementDate;
    QString productSku;  // empty when none
    StockMovementType movementType = StockMovementType::sale;
    double quantity = 0;  // negative for sales
    QString referenceId;  // the sale, receipt or adjustment
    QString createdBy;    // empty when none
    std::optional<QString> reason;
};

struct StockMovementData {
    StockMovementSummary summary;
    QList<StockMovementTrendPoint> trend;  // oldest day first
    QList<StockMovementRow> rows;          // one page
    std::int64_t total = 0;
    // The summary, trend and total are still being read (they are zero until then).
    bool figuresPending = false;
};

}  // namespace reports
