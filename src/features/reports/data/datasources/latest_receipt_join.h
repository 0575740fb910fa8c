#pragma once

#include "features/reports/data/datasources/report_query_helpers.h"

#include <QString>

#include <optional>

namespace reports {

// The supplier of each product's latest stock receipt, as `last_entry` (the receipt) and
// `sup` (its supplier). Looked up per product that passes the other conditions, instead of
// numbering every receipt line of the history.
inline const QString kLatestReceiptJoin = QStringLiteral(
    "LEFT JOIN stock_entries last_entry ON last_entry.id = (SELECT sei.stock_entry_id FROM stock_entry_items sei "
    "JOIN stock_entries se ON se.id = sei.stock_entry_id WHERE sei.product_id = p.id "
    "ORDER BY se.receipt_date DESC LIMIT 1) LEFT JOIN suppliers sup ON sup.id = last_entry.supplier_id");

inline const QString kSupplierCondition = QStringLiteral("sup.id = ?");

// Whether a combined clause holds the supplier condition.
inline bool filtersBySupplier(const SqlFragment& where) { return where.sql.contains(kSupplierCondition); }

// The join where the clause needs it: it adds at most one row to each product, so a count
// without a supplier condition is the same without it.
inline QString latestReceiptJoinFor(const SqlFragment& where) {
    return filtersBySupplier(where) ? kLatestReceiptJoin : QString();
}

// sup.id = ? with the supplier id untrimmed; none when blank.
inline std::optional<SqlFragment> supplierWhere(const std::optional<QString>& value) {
    return ReportQueryHelpers::equalsWhere(QStringLiteral("sup.id"), value);
}

}  // namespace reports
