#include "features/sale_history/data/datasources/sale_history_datasource.h"

#include "core/database/bound_statement.h"
#include "core/database/database_service.h"
#include "core/database/stop_when_set.h"
#include "core/utils/sales_figures.h"
#include "core/utils/search_fold.h"
#include "core/utils/sql_row.h"
#include "core/utils/stored_time.h"
#include "core/utils/strict_row.h"
#include "features/sale_history/data/datasources/sale_refund.h"

#include <QDate>
#include <QHash>
#include <QVariantMap>

#include <algorithm>
#include <functional>
#include <optional>

#include <SQLiteCpp/Statement.h>

using namespace sale_history;

namespace {

// The only texts an ORDER BY is built from. kept: the sale's line figures are joined as f.
QString sortKey(SortColumn column, bool kept) {
    switch (column) {
    case SortColumn::saleId: return QStringLiteral("s.id");
    case SortColumn::dateTime: return QStringLiteral("s.created_at");
    case SortColumn::itemsCount:
        return kept ? QStringLiteral("f.lines")
                    : QStringLiteral("(SELECT COUNT(*) FROM sale_items k WHERE k.sale_id = s.id)");
    case SortColumn::quantity:
        return kept ? QStringLiteral("f.units")
                    : QStringLiteral("(SELECT TOTAL(k.quantity) FROM sale_items k WHERE k.sale_id = s.id)");
    case SortColumn::totalAmount: return QStringLiteral("s.total_amount");
    }
    return QStringLiteral("s.created_at");
}

// The sales the statements read. With the kept line figures joined, a sale without lines
// has no row there and drops out by the join itself.
QString salesFrom(bool kept) {
    return kept ? QStringLiteral("FROM sales s JOIN sale_line_figures f ON f.sale_id = s.id ")
                : QStringLiteral("FROM sales s ");
}

// A LIKE pattern that finds the text anywhere, its own % _ and \ taken literally.
QString containsPattern(const QString& text) {
    QString escaped;
    escaped.reserve(text.size() + 2);
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_')) escaped += QLatin1Char('\\');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

using Statement = SaleHistoryDatasource::Statement;

void addCondition(Statement& where, const QString& sql, const QVariantList& args = {}) {
    where.sql += QStringLiteral(" AND ") + sql;
    where.args += args;
}

// The payment method filter over s.payment_method, which the kept day rows hold too.
void addPayment(Statement& where, const SalesPageQuery& query) {
    if (query.paymentMethod) {
        // As the stored text reads: card and mixed by name in any case, anything else is cash.
        if (*query.paymentMethod == PaymentMethod::cash) {
            where.sql += QStringLiteral(" AND (s.payment_method IS NULL OR lower(s.payment_method) NOT IN (?, ?))");
            where.args << PaymentMethods::name(PaymentMethod::card) << PaymentMethods::name(PaymentMethod::mixed);
        } else {
            where.sql += QStringLiteral(" AND lower(s.payment_method) = ?");
            where.args << PaymentMethods::name(*query.paymentMethod);
        }
    }
}

// The till and shift filters. The kept day rows and sale rows hold neither, so a reading
// with one counts from the sales.
void addOrigin(Statement& where, const SalesPageQuery& query) {
    const SaleOrigins::Condition origin =
        SaleOrigins::condition(query.origin, QStringLiteral("s.id"), QStringLiteral("s.till_id"));
    where.sql += origin.sql;
    where.args += origin.args;
}

// The bound search folded as names are compared (SearchFold).
QString foldedSearch() { return SearchFold::sql(QStringLiteral("?")); }

// Whether the product `table`'s name ("Deleted product" for none) holds the bound search,
// both folded.
QString nameMatches(const QString& table) {
    return QStringLiteral("%1 LIKE %2 ESCAPE '\\'")
        .arg(SearchFold::sql(QStringLiteral("IFNULL(%1.name, 'Deleted product')").arg(table)), foldedSearch());
}

// The rowids of the products whose kept folded name holds the bound search.
QString foldedNamesMatching() {
    return QStringLiteral("SELECT rowid FROM product_search WHERE name LIKE %1 ESCAPE '\\'").arg(foldedSearch());
}

// Whether the sale s matches the search: its number, or the name of one of its lines'
// products ("Deleted product" for a product no longer there).
Statement searchCondition(const QString& search, SaleHistoryDatasource::SearchReading reading) {
    using Reading = SaleHistoryDatasource::SearchReading;
    const QString pattern = containsPattern(search);
    // Read only with the kept set, whose product index holds the names folded.
    const QString named =
        QStringLiteral("SELECT np.id FROM products np WHERE np.rowid IN (%1)").arg(foldedNamesMatching());
    const QString gone = QStringLiteral("NOT EXISTS (SELECT 1 FROM products q WHERE q.id = n.product_id)");
    QString lines;
    switch (reading) {
    case Reading::byLine:
    case Reading::bySaleRows:  // a search the kept sale rows cannot read goes line by line
        return {QStringLiteral("(s.id LIKE ? ESCAPE '\\' OR EXISTS (SELECT 1 FROM sale_items n LEFT JOIN products "
                               "np ON np.id = n.product_id WHERE n.sale_id = s.id AND %1))")
                    .arg(nameMatches(QStringLiteral("np"))),
                {pattern, pattern}};
    case Reading::byProducts:
        lines = QStringLiteral("EXISTS (SELECT 1 FROM sale_items n WHERE n.sale_id = s.id AND (n.product_id IN "
                               "(%1) OR ('Deleted product' LIKE %3 ESCAPE '\\' AND %2)))")
                    .arg(named, gone, foldedSearch());
        break;
    case Reading::bySales:
        lines = QStringLiteral("s.id IN (SELECT n.sale_id FROM sale_items n WHERE n.rowid IN (SELECT rowid FROM "
                               "sale_items WHERE product_id IN (%1))) OR ('Deleted product' LIKE %3 ESCAPE '\\' "
                               "AND EXISTS (SELECT 1 FROM sale_items n WHERE n.sale_id = s.id AND %2))")
                    .arg(named, gone, foldedSearch());
        break;
    }
    return {QStringLiteral("(s.id LIKE ? ESCAPE '\\' OR %1)").arg(lines), {pattern, pattern, pattern}};
}

// The filters as a WHERE clause over sales s. withLines also keeps out a sale without lines,
// which a caller that counts the lines anyway can test itself.
Statement whereOf(const SalesPageQuery& query, bool withLines,
                  SaleHistoryDatasource::SearchReading reading = SaleHistoryDatasource::SearchReading::byLine) {
    Statement where{withLines ? QStringLiteral("WHERE EXISTS (SELECT 1 FROM sale_items e WHERE e.sale_id = s.id)")
                              : QStringLiteral("WHERE 1"),
                    {}};
    if (query.from) addCondition(where, QStringLiteral("s.created_at >= ?"), {*query.from});
    if (query.to) addCondition(where, QStringLiteral("s.created_at <= ?"), {*query.to});
    addPayment(where, query);
    addOrigin(where, query);
    if (!query.searchQuery.isEmpty()) {
        const Statement search = searchCondition(query.searchQuery, reading);
        addCondition(where, search.sql, search.args);
    }
    return where;
}

// The whole days of a query's range as day keys (the first ten characters of a stored
// time): from the day after `from` up to, not including, the day of `to`; a bound the range
// lacks, none here either. Every sale whose key lies between lies inside the range. None
// when no day lies between.
struct WholeDays {
    std::optional<QString> first;
    std::optional<QString> end;
};

std::optional<WholeDays> wholeDays(const SalesPageQuery& query) {
    if (query.origin.any()) return std::nullopt;
    const QString format = QStringLiteral("yyyy-MM-dd");
    WholeDays days;
    if (query.from) {
        const QDate day = QDate::fromString(query.from->left(10), format);
        if (!day.isValid()) return std::nullopt;
        days.first = day.addDays(1).toString(format);
    }
    if (query.to) days.end = query.to->left(10);
    if (days.first && days.end && *days.first >= *days.end) return std::nullopt;
    return days;
}

// The first column of a statement's first row as a number; `otherwise` when it has no row.
int firstInteger(DatabaseService& service, const SaleHistoryDatasource::Statement& statement, int otherwise) {
    BoundStatement query(service, statement.sql, statement.args);
    return query->executeStep() ? query->getColumn(0).getInt() : otherwise;
}

SalesSummaryModel readSummary(DatabaseService& service, const SaleHistoryDatasource::Statement& statement) {
    BoundStatement query(service, statement.sql, statement.args);
    if (!query->executeStep()) return kZeroSummary;
    const QVariantMap row = SqlRow::toMap(*query);
    const auto count = [&row](const char* key) { return static_cast<int>(row.value(QLatin1String(key)).toDouble()); };
    SalesSummaryModel summary;
    summary.allSales = count("sales");
    summary.refundedOrders = count("refunded");
    summary.cancelledOrders = count("cancelled");
    summary.totalOrders = count("orders");
    if (summary.totalOrders == 0) return summary;
    summary.totalRevenue = row.value(QStringLiteral("revenue")).toDouble();
    summary.totalItems = count("items");
    summary.totalQuantity = row.value(QStringLiteral("quantity")).toDouble();
    summary.avgOrderValue = summary.totalRevenue / summary.totalOrders;
    return summary;
}

// The sales a statement selects with their lines; each sale's row also goes to onRow.
// The rows are read in place: a page is mostly the cost of making its sales. `on` gives the
// statements (see BoundStatement): the service its cached ones, for a page, whose preparing
// costs about what its reading does; the connection statements of their own.
template <typename On>
QList<SaleModel> readSales(On& on, const SaleHistoryDatasource::Statement& sales,
                           const std::function<void(const SqlRow::Columns&)>& onRow = {}) {
    const BoundStatement query(on, sales.sql, sales.args);
    QList<SaleModel> list;
    QHash<QString, qsizetype> positions;
    QStringList ids;
    const SqlRow::Columns row(*query);
    const SaleModel::Reader saleOf(row);
    const SqlRow::Column saleIdColumn = row.column(QStringLiteral("sale_id"));
    while (query->executeStep()) {
        const QString saleId = StrictRow::requiredText(row, saleIdColumn);
        positions.insert(saleId, list.size());
        ids << saleId;
        list.append(saleOf.read(saleId));
        if (onRow) onRow(row);
    }
    if (ids.isEmpty()) return list;
    const SaleHistoryDatasource::Statement lines = SaleHistoryDatasource::linesStatement(ids);
    const BoundStatement lineQuery(on, lines.sql, lines.args);
    const SqlRow::Columns line(*lineQuery);
    const SaleItemModel::Reader lineOf(line);
    const SqlRow::Column lineSaleId = line.column(QStringLiteral("sale_id"));
    while (lineQuery->executeStep()) {
        const QString saleId = StrictRow::requiredText(line, lineSaleId);
        list[positions.value(saleId)].items.append(lineOf.read());
    }
    // Each refund's amounts come on every one of its lines' rows and count once.
    const SaleHistoryDatasource::Statement refunds = SaleHistoryDatasource::refundsStatement(ids);
    const BoundStatement refundQuery(on, refunds.sql, refunds.args);
    const SqlRow::Columns given(*refundQuery);
    const SaleItemModel::Reader givenLineOf(given);
    QString lastRefund;
    while (refundQuery->executeStep()) {
        SaleModel& sale = list[positions.value(StrictRow::requiredText(given, QStringLiteral("sale_id")))];
        const QString refundId = StrictRow::requiredText(given, QStringLiteral("refund_id"));
        if (refundId != lastRefund) {
            lastRefund = refundId;
            const auto amount = [&given](const char* key) {
                return StrictRow::optionalNumber(given, QLatin1String(key)).value_or(0);
            };
            sale.refunded.subtotal += amount("refund_subtotal");
            sale.refunded.discount += amount("refund_discount");
            sale.refunded.tax += amount("refund_tax");
            sale.refunded.total += amount("refund_total");
        }
        SaleItemModel part = givenLineOf.read();
        auto same = std::find_if(sale.refundedItems.begin(), sale.refundedItems.end(),
                                 [&part](const SaleItemModel& item) { return item.saleItemId == part.saleItemId; });
        if (same == sale.refundedItems.end())
            sale.refundedItems.append(std::move(part));
        else
            same->quantity += part.quantity;
    }
    // Reasons are read only for the sales something was given back of.
    QStringList refunded;
    for (const SaleModel& sale : list)
        if (sale.status == SaleStatus::refunded || sale.hasPartRefunds()) refunded << sale.saleId;
    if (refunded.isEmpty()) return list;
    {
        const BoundStatement exists(on,
                                    QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = "
                                                   "'refund_reasons'"),
                                    {});
        if (!exists->executeStep()) return list;
    }
    const SaleHistoryDatasource::Statement notes = SaleHistoryDatasource::refundNotesStatement(refunded);
    const BoundStatement noteQuery(on, notes.sql, notes.args);
    while (noteQuery->executeStep()) {
        SaleModel& sale = list[positions.value(QString::fromStdString(noteQuery->getColumn(0).getString()))];
        sale.refundNotes.append({QString::fromStdString(noteQuery->getColumn(1).getString()),
                                 QString::fromStdString(noteQuery->getColumn(2).getString())});
    }
    return list;
}

}  // namespace

SaleHistoryDatasource::SaleHistoryDatasource(std::shared_ptr<DatabaseService> database)
    : database_(std::move(database)) {}

// Revenue, orders, items and units count the completed sales; refunded and cancelled
// sales are counted apart, and "sales" counts them all for the pages.
#define AMBREL_SUMMARY_COLUMNS(LINES, UNITS)                                                    \
    "SELECT COUNT(*) AS sales, TOTAL(CASE WHEN " AMBREL_COUNTED_SALE " THEN 1 END) AS orders, " \
    "TOTAL(CASE WHEN " AMBREL_COUNTED_SALE " THEN " AMBREL_SALE_REVENUE " END) AS revenue, "    \
    "TOTAL(CASE WHEN " AMBREL_COUNTED_SALE " THEN " LINES " END) AS items, "                    \
    "TOTAL(CASE WHEN " AMBREL_COUNTED_SALE " THEN " UNITS " END) AS quantity, "                 \
    "TOTAL(CASE WHEN s.status = 'refunded' THEN 1 END) AS refunded, "                           \
    "TOTAL(CASE WHEN s.status = 'cancelled' THEN 1 END) AS cancelled "

namespace {

// The summary of the sales s (with their kept line figures f) that `where` keeps.
Statement liveSummary(const Statement& where) {
    return {QStringLiteral(AMBREL_SUMMARY_COLUMNS("f.lines", "f.units")) + salesFrom(true) + where.sql, where.args};
}

// The sales between two bounds that the payment method and, when asked, the search keep.
Statement liveBetween(const SalesPageQuery& query, const QString& from, const char* fromOp, const QString& to,
                      const char* toOp, bool search) {
    Statement where{
        QStringLiteral("WHERE s.created_at %1 ? AND s.created_at %2 ?").arg(QLatin1String(fromOp), QLatin1String(toOp)),
        {from, to}};
    addPayment(where, query);
    if (search && !query.searchQuery.isEmpty()) {
        const Statement matching = searchCondition(query.searchQuery, SaleHistoryDatasource::SearchReading::byLine);
        addCondition(where, matching.sql, matching.args);
    }
    return liveSummary(where);
}

// Whole days read from the kept day rows, each (as s) a day's sales of one status and
// payment method: only the sales with lines count, as in the list.
Statement keptDays(const SalesPageQuery& query, const WholeDays& days) {
    Statement where{QStringLiteral("WHERE 1"), {}};
    if (days.first) addCondition(where, QStringLiteral("s.day >= ?"), {*days.first});
    if (days.end) addCondition(where, QStringLiteral("s.day < ?"), {*days.end});
    addPayment(where, query);
    return {
        QStringLiteral(
            "SELECT TOTAL(s.listed) AS sales, TOTAL(CASE WHEN " AMBREL_COUNTED_SALE " THEN s.listed END) AS orders, "
            "TOTAL(CASE WHEN " AMBREL_COUNTED_SALE " THEN s.listed_revenue END) AS revenue, "
            "TOTAL(CASE WHEN " AMBREL_COUNTED_SALE " THEN s.lines END) AS items, "
            "TOTAL(CASE WHEN " AMBREL_COUNTED_SALE " THEN s.units END) AS quantity, "
            "TOTAL(CASE WHEN s.status = 'refunded' THEN s.listed END) AS refunded, "
            "TOTAL(CASE WHEN s.status = 'cancelled' THEN s.listed END) AS cancelled FROM sales_day_totals s ") +
            where.sql,
        where.args};
}

}  // namespace

std::optional<SaleHistoryDatasource::Statement> SaleHistoryDatasource::shareStatement(const SalesPageQuery& query,
                                                                                      bool kept) {
    if (!kept || query.searchQuery.isEmpty() || !wholeDays(query)) return std::nullopt;
    // Either way gives the same figures at another cost, so the newest sales are sample
    // enough; testing every sale would cost what the choice saves.
    const Statement search = searchCondition(query.searchQuery, SearchReading::byLine);
    return Statement{QStringLiteral("SELECT (SELECT COUNT(*) FROM sales s WHERE %1 AND %2) * 2 > "
                                    "(SELECT COUNT(*) FROM sales s WHERE %1) AS most")
                         .arg(QStringLiteral("s.rowid > (SELECT MAX(rowid) FROM sales) - 2000"), search.sql),
                     search.args};
}

std::optional<SaleHistoryDatasource::Statement> SaleHistoryDatasource::readingStatement(const SalesPageQuery& query,
                                                                                        bool kept) {
    if (!kept || query.searchQuery.isEmpty()) return std::nullopt;
    // Matching every product costs a pass over the products; it pays where the range holds
    // more lines than that. The sales holding the matching products' lines are then found
    // through the product index when those products are at most half of them.
    Statement lines{QStringLiteral("(SELECT TOTAL(k.lines) FROM sales_day_totals k WHERE 1"), {}};
    if (query.from) addCondition(lines, QStringLiteral("k.day >= ?"), {query.from->left(10)});
    if (query.to) addCondition(lines, QStringLiteral("k.day <= ?"), {query.to->left(10)});
    // Over more lines than that, the kept sale rows with their products' names are read
    // instead, in one pass, unless the search holds the line feed that parts their names.
    if (!query.searchQuery.contains(QLatin1Char('\n')))
        return Statement{QStringLiteral("SELECT CASE WHEN %1) <= (SELECT COUNT(*) FROM products) THEN 0 ELSE 3 END "
                                        "AS reading")
                             .arg(lines.sql),
                         lines.args};
    return Statement{QStringLiteral("SELECT CASE WHEN %1) <= (SELECT COUNT(*) FROM products) THEN 0 "
                                    "WHEN (SELECT COUNT(*) FROM (%2)) * 2 <= (SELECT COUNT(*) FROM products) THEN 2 "
                                    "ELSE 1 END AS reading")
                         .arg(lines.sql, foldedNamesMatching()),
                     lines.args + QVariantList{containsPattern(query.searchQuery)}};
}

SaleHistoryDatasource::Statement SaleHistoryDatasource::summaryStatement(const SalesPageQuery& query, bool kept,
                                                                         bool mostMatch, SearchReading reading) {
    if (kept && reading == SearchReading::bySaleRows && !query.origin.any() && !query.searchQuery.isEmpty() &&
        !query.searchQuery.contains(QLatin1Char('\n'))) {
        Statement where{QStringLiteral("WHERE s.lines > 0"), {}};
        if (query.from) addCondition(where, QStringLiteral("s.created_at >= ?"), {*query.from});
        if (query.to) addCondition(where, QStringLiteral("s.created_at <= ?"), {*query.to});
        addPayment(where, query);
        // Without a line feed in the search, a match in the names lies inside one of them.
        const QString pattern = containsPattern(query.searchQuery);
        // The kept names are folded as the search is.
        addCondition(where,
                     QStringLiteral("(s.id LIKE ? ESCAPE '\\' OR s.names LIKE %1 ESCAPE '\\')").arg(foldedSearch()),
                     {pattern, pattern});
        return {QStringLiteral(AMBREL_SUMMARY_COLUMNS("s.lines", "s.units")) +
                    QStringLiteral("FROM sale_history_rows s ") + where.sql,
                where.args};
    }
    const auto whole = kept ? wholeDays(query) : std::nullopt;
    if (whole && (query.searchQuery.isEmpty() || mostMatch)) {
        // The whole days from their kept rows, less the sales a search leaves out; the part
        // days at either end from their sales.
        QList<Statement> parts{keptDays(query, *whole)};
        if (query.from) parts << liveBetween(query, *query.from, ">=", *whole->first, "<", true);
        if (query.to) parts << liveBetween(query, *whole->end, ">=", *query.to, "<=", true);
        if (!query.searchQuery.isEmpty()) {
            Statement leftOut{QStringLiteral("WHERE 1"), {}};
            if (whole->first) addCondition(leftOut, QStringLiteral("s.created_at >= ?"), {*whole->first});
            if (whole->end) addCondition(leftOut, QStringLiteral("s.created_at < ?"), {*whole->end});
            addPayment(leftOut, query);
            const Statement search = searchCondition(query.searchQuery, reading);
            addCondition(leftOut, QStringLiteral("NOT ") + search.sql, search.args);
            const Statement less = liveSummary(leftOut);
            parts << Statement{QStringLiteral("SELECT -sales, -orders, -revenue, -items, -quantity, -refunded, "
                                              "-cancelled FROM (%1)")
                                   .arg(less.sql),
                               less.args};
        }
        Statement all{
            QStringLiteral("SELECT TOTAL(sales) AS sales, TOTAL(orders) AS orders, TOTAL(revenue) AS revenue, "
                           "TOTAL(items) AS items, TOTAL(quantity) AS quantity, TOTAL(refunded) AS refunded, "
                           "TOTAL(cancelled) AS cancelled FROM ("),
            {}};
        for (qsizetype i = 0; i < parts.size(); ++i) {
            all.sql += (i ? QStringLiteral(" UNION ALL ") : QString()) + parts[i].sql;
            all.args += parts[i].args;
        }
        all.sql += QLatin1Char(')');
        return all;
    }
    if (kept) return liveSummary(whereOf(query, false, reading));
    const Statement where = whereOf(query, false);
    return {QStringLiteral(AMBREL_SUMMARY_COLUMNS("s.lines", "s.quantity")) +
                QStringLiteral("FROM (SELECT s.status, s.total_amount, s.tax_amount, "
                               "(SELECT COUNT(*) FROM sale_items k WHERE k.sale_id = s.id) AS lines, "
                               "(SELECT TOTAL(k.quantity) FROM sale_items k WHERE k.sale_id = s.id) "
                               "AS quantity FROM sales s ") +
                where.sql + QStringLiteral(") s WHERE s.lines > 0"),
            where.args};
}

#undef AMBREL_SUMMARY_COLUMNS

SaleHistoryDatasource::Statement SaleHistoryDatasource::pageStatement(const SalesPageQuery& query, bool kept) {
    Statement page = whereOf(query, !kept);
    const QString direction =
        query.sortDirection == SortDirection::ascending ? QStringLiteral("ASC") : QStringLiteral("DESC");
    page.sql = QStringLiteral("SELECT s.id AS sale_id, s.subtotal, s.discount_amount, s.tax_enabled, "
                              "s.tax_percentage, s.tax_amount, s.total_amount, s.note, s.created_at, "
                              "s.payment_method, s.cashier_name, s.status, s.number %1%2 "
                              "ORDER BY %3 %4, s.created_at DESC, s.rowid DESC LIMIT ? OFFSET ?")
                   .arg(salesFrom(kept), page.sql, sortKey(query.sortColumn, kept), direction);
    page.args << qint64(query.pageSize) << qint64(query.page - 1) * query.pageSize;
    return page;
}

SaleHistoryDatasource::Statement SaleHistoryDatasource::linesStatement(const QStringList& saleIds) {
    Statement lines{QStringLiteral("SELECT si.sale_id, si.id AS sale_item_id, si.product_id, si.quantity, "
                                   "si.selling_price, si.cost_price_at_sale, p.name, p.sku, p.barcode, p.image_url, "
                                   "p.selling_price AS product_price, p.cost_price AS product_cost_price "
                                   "FROM sale_items si LEFT JOIN products p ON p.id = si.product_id "
                                   "WHERE si.sale_id IN (%1) ORDER BY si.rowid")
                        .arg(QStringList(saleIds.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                    {}};
    for (const QString& id : saleIds) lines.args << id;
    return lines;
}

SaleHistoryDatasource::Statement SaleHistoryDatasource::refundsStatement(const QStringList& saleIds) {
    Statement refunds{
        QStringLiteral("SELECT r.sale_id, r.id AS refund_id, r.subtotal AS refund_subtotal, r.discount_amount AS "
                       "refund_discount, r.tax_amount AS refund_tax, r.total_amount AS refund_total, ri.sale_item_id, "
                       "ri.product_id, ri.quantity, ri.selling_price, ri.cost_price_at_sale, p.name, p.sku, p.barcode, "
                       "p.image_url, p.selling_price AS product_price, p.cost_price AS product_cost_price "
                       "FROM sale_refunds r JOIN sale_refund_items ri ON ri.refund_id = r.id "
                       "LEFT JOIN products p ON p.id = ri.product_id "
                       "WHERE r.sale_id IN (%1) ORDER BY r.rowid, ri.rowid")
            .arg(QStringList(saleIds.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
        {}};
    for (const QString& id : saleIds) refunds.args << id;
    return refunds;
}

SaleHistoryDatasource::Statement SaleHistoryDatasource::refundNotesStatement(const QStringList& saleIds) {
    Statement notes{QStringLiteral("SELECT sale_id, reason, credit_note FROM refund_reasons WHERE sale_id IN (%1) "
                                   "ORDER BY rowid")
                        .arg(QStringList(saleIds.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                    {}};
    for (const QString& id : saleIds) notes.args << id;
    return notes;
}

QFuture<ApiResult<bool>> SaleHistoryDatasource::refundLines(QString saleId, QList<SaleRefundPart> parts,
                                                            QString reason) {
    return database_->run([saleId = saleId.toStdString(), parts, reason](SQLite::Database& db) -> ApiResult<bool> {
        try {
            std::vector<SaleRefund::LinePart> lines;
            for (const SaleRefundPart& part : parts) lines.push_back({part.saleItemId.toStdString(), part.quantity});
            return Success<bool>{SaleRefund::refundLines(
                db, saleId, lines, storedLocalTime(QDateTime::currentDateTime()).toStdString(), reason)};
        } catch (const std::exception& e) {
            return ApiResult<bool>{Failure{errorOf(e)}};
        }
    });
}

namespace {

// The count and figures of every sale the query keeps.
void readFigures(DatabaseService& service, const SaleHistoryDatasource::Statements& statements, SalesPageModel& page) {
    const auto share = statements.share();
    const bool mostMatch = share && firstInteger(service, *share, 0) != 0;
    const auto choice = statements.reading();
    const auto reading =
        static_cast<SaleHistoryDatasource::SearchReading>(choice ? std::clamp(firstInteger(service, *choice, 0), 0, 3)
                                                                 : int(SaleHistoryDatasource::SearchReading::byLine));
    page.summary = readSummary(service, statements.summary(mostMatch, reading));
    page.totalSales = page.summary.allSales;
}

}  // namespace

SaleHistoryDatasource::Statements::Statements(SalesPageQuery query, bool keptTotals)
    : query_(std::move(query)), kept_(keptTotals) {}

std::optional<SaleHistoryDatasource::Statement> SaleHistoryDatasource::Statements::share() const {
    return shareStatement(query_, kept_);
}

std::optional<SaleHistoryDatasource::Statement> SaleHistoryDatasource::Statements::reading() const {
    return readingStatement(query_, kept_);
}

SaleHistoryDatasource::Statement SaleHistoryDatasource::Statements::summary(bool mostMatch,
                                                                            SearchReading reading) const {
    return summaryStatement(query_, kept_, mostMatch, reading);
}

SaleHistoryDatasource::Statement SaleHistoryDatasource::Statements::page() const {
    return pageStatement(query_, kept_);
}

QFuture<ApiResult<SalesPageModel>> SaleHistoryDatasource::getSalesPage(SalesPageQuery query, bool withSummary) {
    return database_->run([service = database_.get(), query = std::move(query),
                           withSummary](SQLite::Database&) -> ApiResult<SalesPageModel> {
        try {
            const Statements statements(query, service->keptTotalsUsable());
            SalesPageModel page;
            if (withSummary) readFigures(*service, statements, page);
            page.sales = readSales(*service, statements.page());
            return Success<SalesPageModel>{std::move(page)};
        } catch (const std::exception& e) {
            return ApiResult<SalesPageModel>::failure(QString::fromUtf8(e.what()));
        }
    });
}

QFuture<ApiResult<SalesPageModel>> SaleHistoryDatasource::getSalesFigures(
    SalesPageQuery query, std::shared_ptr<const std::atomic<bool>> stop) {
    return database_->run([service = database_.get(), query = std::move(query),
                           stop = std::move(stop)](SQLite::Database& db) -> ApiResult<SalesPageModel> {
        try {
            if (stop && stop->load()) return ApiResult<SalesPageModel>::failure(QStringLiteral("interrupted"));
            const StopWhenSet stopping(db.getHandle(), stop.get());
            SalesPageModel page;
            readFigures(*service, Statements(query, service->keptTotalsUsable()), page);
            return Success<SalesPageModel>{std::move(page)};
        } catch (const std::exception& e) {
            return ApiResult<SalesPageModel>::failure(QString::fromUtf8(e.what()));
        }
    });
}

QFuture<ApiResult<std::vector<SaleOrigins::Till>>> SaleHistoryDatasource::getTills() {
    return database_->run([](SQLite::Database& db) -> ApiResult<std::vector<SaleOrigins::Till>> {
        try {
            return Success<std::vector<SaleOrigins::Till>>{SaleOrigins::tills(db)};
        } catch (const std::exception& e) {
            return ApiResult<std::vector<SaleOrigins::Till>>::failure(QString::fromUtf8(e.what()));
        }
    });
}

QFuture<ApiResult<std::vector<SaleOrigins::ShiftEntry>>> SaleHistoryDatasource::getShifts(QString tillId, int limit) {
    return database_->run([tillId, limit](SQLite::Database& db) -> ApiResult<std::vector<SaleOrigins::ShiftEntry>> {
        try {
            return Success<std::vector<SaleOrigins::ShiftEntry>>{SaleOrigins::shifts(db, tillId, limit)};
        } catch (const std::exception& e) {
            return ApiResult<std::vector<SaleOrigins::ShiftEntry>>::failure(QString::fromUtf8(e.what()));
        }
    });
}

QFuture<ApiResult<bool>> SaleHistoryDatasource::refundSale(QString saleId, QString reason) {
    return database_->run([saleId = saleId.toStdString(), reason](SQLite::Database& db) -> ApiResult<bool> {
        try {
            SaleRefund::refund(db, saleId, {}, reason);
            return Success<bool>{true};
        } catch (const std::exception& e) {
            return ApiResult<bool>{Failure{errorOf(e)}};
        }
    });
}

QFuture<ApiResult<SaleHistoryDatasource::ExportBatch>> SaleHistoryDatasource::getExportBatch(
    SalesPageQuery query, std::optional<ExportPosition> after, int size) {
    return database_->run([query = std::move(query), after = std::move(after),
                           size](SQLite::Database& db) -> ApiResult<ExportBatch> {
        try {
            Statement batch = whereOf(query, true);
            if (after) {
                batch.sql += QStringLiteral(" AND (s.created_at < ? OR (s.created_at = ? AND s.rowid < ?))");
                batch.args << after->createdAt << after->createdAt << after->row;
            }
            batch.sql = QStringLiteral("SELECT s.rowid AS export_row, s.id AS sale_id, s.subtotal, s.discount_amount, "
                                       "s.tax_enabled, s.tax_percentage, s.tax_amount, s.total_amount, s.note, "
                                       "s.created_at, s.payment_method, s.cashier_name, s.status, s.number "
                                       "FROM sales s %1 "
                                       "ORDER BY s.created_at DESC, s.rowid DESC LIMIT ?")
                            .arg(batch.sql);
            batch.args << qint64(size);
            ExportBatch answer;
            answer.sales = readSales(db, batch, [&answer](const SqlRow::Columns& row) {
                answer.last = ExportPosition{row.value(QStringLiteral("created_at")).toString(),
                                             row.value(QStringLiteral("export_row")).toLongLong()};
            });
            return Success<ExportBatch>{std::move(answer)};
        } catch (const std::exception& e) {
            return ApiResult<ExportBatch>::failure(QString::fromUtf8(e.what()));
        }
    });
}
