#pragma once

#include "core/database/sale_origins.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

namespace reports {

// A piece of a WHERE clause with its bound arguments, in order.
struct SqlFragment {
    QString sql;
    QVariantList args;
};

// Builders of the reports' WHERE fragments. Every outside value is bound, never spliced.
namespace ReportQueryHelpers {
// LOWER(column) LIKE LOWER(?) with "%query%"; none when the trimmed query is empty.
std::optional<SqlFragment> likeWhere(const QString& column, const QString& query);
// (first LIKE OR second LIKE), the pattern bound twice; none when the query is blank.
std::optional<SqlFragment> productSearchWhere(const QString& first, const QString& second, const QString& query);
// The search narrowed first through a substring index (sale_search, product_search) under
// the rows' rowid: "rowid IN (SELECT rowid FROM index WHERE index MATCH ?) AND search" when
// the trimmed query has three characters or more, the fewest the index can find; the search
// alone otherwise. The search still decides, so the matches stay the LIKE's.
std::optional<SqlFragment> indexedSearch(const QString& rowid, const QString& index,
                                         const std::optional<SqlFragment>& search, const QString& query);
// column LIKE "%query%", both folded as searches compare names (SearchFold); none when the
// trimmed query is empty.
std::optional<SqlFragment> foldedLikeWhere(const QString& column, const QString& query);
// The products p whose name or SKU contains the query, both folded (SearchFold), through
// product_search, which keeps them folded, when `indexed` (the file's kept set is usable).
std::optional<SqlFragment> productTextSearch(const QString& query, bool indexed);
// The sales whose id contains the query, through sale_search when `indexed` (the file's
// kept set is usable).
std::optional<SqlFragment> saleIdSearch(const QString& query, bool indexed);
// column = ? with the value untrimmed; none when the value is null or blank.
std::optional<SqlFragment> equalsWhere(const QString& column, const std::optional<QString>& value);
SqlFragment dateRangeWhere(const QString& column, const QString& start, const QString& end);
// The sales s of that till and shift; none when it keeps every sale. `saleTill` is where s's
// till is read, for a kept table that holds no till of its own.
std::optional<SqlFragment> originWhere(const SaleOrigin& origin, const QString& saleTill = QStringLiteral("s.till_id"));
// "WHERE a AND b ..." over the present fragments; empty text and no arguments when none.
SqlFragment combine(const QList<std::optional<SqlFragment>>& fragments);
// "a UNION ALL b ..." with the arguments in order.
SqlFragment unionAll(const QList<SqlFragment>& parts);

// The whole days of a range in stored form: from the day after the first up to, not
// including, the last, as day keys (the first ten characters of a stored time). Every
// time whose key lies between them lies inside the range. None when no day lies between.
struct WholeDays {
    QString first;
    QString end;
};
std::optional<WholeDays> wholeDays(const QString& start, const QString& end);
}  // namespace ReportQueryHelpers

}  // namespace reports
