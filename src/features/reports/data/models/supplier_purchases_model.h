#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace reports {

struct SupplierPurchasesSummary {
    double purchaseCost = 0;
    std::int64_t orders = 0;    // receipts
    std::int64_t products = 0;  // sum of the receipts' item counts
};

struct SupplierPurchasesRow {
    QString supplierName;
    std::int64_t orders = 0;
    std::int64_t items = 0;
    double totalCost = 0;
    std::optional<QDateTime> lastPurchase;
};

struct SupplierPurchasesData {
    SupplierPurchasesSummary summary;
    QList<SupplierPurchasesRow> rows;  // one page
    std::int64_t total = 0;            // suppliers with matching receipts
};

}  // namespace reports
