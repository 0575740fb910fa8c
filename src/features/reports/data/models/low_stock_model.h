#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace reports {

struct LowStockSummary {
    std::int64_t lowStockCount = 0;
};

struct LowStockRow {
    QString productName;
    QString categoryName;
    double currentStock = 0;
    double minStock = 0;
    std::optional<QString> supplierName;  // of the latest receipt
    std::optional<QDateTime> lastEntryDate;
};

struct LowStockData {
    LowStockSummary summary;
    QList<LowStockRow> rows;  // one page
    std::int64_t total = 0;
};

}  // namespace reports
