#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace reports {

struct OutOfStockSummary {
    std::int64_t outOfStockCount = 0;
};

struct OutOfStockRow {
    QString productName;
    QString categoryName;
    std::optional<QString> supplierName;  // of the latest receipt
    std::optional<QDateTime> lastSale;
    std::optional<std::int64_t> daysOut;  // whole days since the last sale
};

struct OutOfStockData {
    OutOfStockSummary summary;
    QList<OutOfStockRow> rows;  // one page
    std::int64_t total = 0;
};

}  // namespace reports
