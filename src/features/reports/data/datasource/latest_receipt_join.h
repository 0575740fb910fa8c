#pragma once

#include "features/reports/data/datasource/report_query_helpers.h"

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

// sup.id = ? with the supplier id untrimmed; none when blank.
inline std::optional<SqlFragment> supplierWhere(const std::optional<QString>& value) {
    return ReportQueryHelpers::equalsWhere(QStringLiteral("sup.id"), value);
}

}  // namespace reports
