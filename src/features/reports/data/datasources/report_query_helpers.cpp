#include "features/reports/data/datasources/report_query_helpers.h"

#include "core/utils/like_pattern.h"
#include "core/utils/search_fold.h"

#include <QDate>
#include <QStringList>

namespace reports::ReportQueryHelpers {

// What the user typed is matched literally: "_" and "%" are escaped for ESCAPE '\', NULs
// are dropped and the text is cut before it is trimmed.
std::optional<SqlFragment> likeWhere(const QString& column, const QString& query) {
    const QString trimmed = LikePattern::searchText(query).trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return SqlFragment{QStringLiteral("LOWER(%1) LIKE LOWER(?) ESCAPE '\\'").arg(column),
                       {LikePattern::contains(trimmed)}};
}

std::optional<SqlFragment> productSearchWhere(const QString& first, const QString& second, const QString& query) {
    const auto a = likeWhere(first, query);
    const auto b = likeWhere(second, query);
    if (!a || !b) return std::nullopt;
    return SqlFragment{QStringLiteral("(") + a->sql + QStringLiteral(" OR ") + b->sql + QStringLiteral(")"),
                       a->args + b->args};
}

std::optional<SqlFragment> indexedSearch(const QString& rowid, const QString& index,
                                         const std::optional<SqlFragment>& search, const QString& query) {
    if (!search) return search;
    const QString text = LikePattern::searchText(query).trimmed();
    if (text.toUcs4().size() < 3) return search;
    // One phrase of the whole text: its pieces in a row, with no query syntax of its own.
    QString phrase = text;
    phrase.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return SqlFragment{
        QStringLiteral("%1 IN (SELECT rowid FROM %2 WHERE %2 MATCH ?) AND %3").arg(rowid, index, search->sql),
        QVariantList{QLatin1Char('"') + phrase + QLatin1Char('"')} + search->args};
}

std::optional<SqlFragment> foldedLikeWhere(const QString& column, const QString& query) {
    const QString trimmed = LikePattern::searchText(query).trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return SqlFragment{
        QStringLiteral("%1 LIKE %2 ESCAPE '\\'").arg(SearchFold::sql(column), SearchFold::sql(QStringLiteral("?"))),
        {LikePattern::contains(trimmed)}};
}

std::optional<SqlFragment> productTextSearch(const QString& query, bool indexed) {
    const QString trimmed = LikePattern::searchText(query).trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    if (!indexed) {
        const auto name = foldedLikeWhere(QStringLiteral("p.name"), query);
        const auto sku = foldedLikeWhere(QStringLiteral("p.sku"), query);
        return SqlFragment{QStringLiteral("(%1 OR %2)").arg(name->sql, sku->sql), name->args + sku->args};
    }
    // The index keeps the texts folded: the LIKE reads them there, the search folded alike.
    const QString pattern = LikePattern::contains(trimmed);
    const QString like = QStringLiteral("(name LIKE %1 ESCAPE '\\' OR sku LIKE %1 ESCAPE '\\')")
                             .arg(SearchFold::sql(QStringLiteral("?")));
    const QString text = SearchFold::fold(trimmed);
    if (text.toUcs4().size() < 3)
        return SqlFragment{QStringLiteral("p.rowid IN (SELECT rowid FROM product_search WHERE %1)").arg(like),
                           {pattern, pattern}};
    QString phrase = text;
    phrase.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return SqlFragment{
        QStringLiteral("p.rowid IN (SELECT rowid FROM product_search WHERE product_search MATCH ? AND %1)").arg(like),
        {QLatin1Char('"') + phrase + QLatin1Char('"'), pattern, pattern}};
}

std::optional<SqlFragment> saleIdSearch(const QString& query, bool indexed) {
    const auto like = likeWhere(QStringLiteral("s.id"), query);
    if (!indexed) return like;
    return indexedSearch(QStringLiteral("s.rowid"), QStringLiteral("sale_search"), like, query);
}

std::optional<SqlFragment> equalsWhere(const QString& column, const std::optional<QString>& value) {
    if (!value || value->trimmed().isEmpty()) return std::nullopt;
    return SqlFragment{column + QStringLiteral(" = ?"), {*value}};
}

SqlFragment dateRangeWhere(const QString& column, const QString& start, const QString& end) {
    return SqlFragment{column + QStringLiteral(" BETWEEN ? AND ?"), {start, end}};
}

std::optional<SqlFragment> originWhere(const SaleOrigin& origin, const QString& saleTill) {
    const SaleOrigins::Condition condition = SaleOrigins::condition(origin, QStringLiteral("s.id"), saleTill);
    if (condition.sql.isEmpty()) return std::nullopt;
    // The condition comes as " AND …" clauses.
    return SqlFragment{condition.sql.mid(5), condition.args};
}

SqlFragment combine(const QList<std::optional<SqlFragment>>& fragments) {
    QStringList parts;
    QVariantList args;
    for (const auto& fragment : fragments) {
        if (!fragment) continue;
        parts << fragment->sql;
        args += fragment->args;
    }
    if (parts.isEmpty()) return {};
    return SqlFragment{QStringLiteral("WHERE ") + parts.join(QStringLiteral(" AND ")), args};
}

SqlFragment unionAll(const QList<SqlFragment>& parts) {
    SqlFragment all;
    for (const SqlFragment& part : parts) {
        if (!all.sql.isEmpty()) all.sql += QStringLiteral(" UNION ALL ");
        all.sql += part.sql;
        all.args += part.args;
    }
    return all;
}

std::optional<WholeDays> wholeDays(const QString& start, const QString& end) {
    const QString format = QStringLiteral("yyyy-MM-dd");
    const QString first = QDate::fromString(start.left(10), format).addDays(1).toString(format);
    const QString last = end.left(10);
    if (first.isEmpty() || first >= last) return std::nullopt;
    return WholeDays{first, last};
}

}  // namespace reports::ReportQueryHelpers
