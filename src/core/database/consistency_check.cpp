#include "core/database/consistency_check.h"

#include "core/database/eta_journal.h"
#include "core/database/kept_totals.h"
#include "core/database/schema.h"
#include "core/database/tax_journal.h"
#include "core/utils/vat.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace ConsistencyCheck {

namespace {

// A table's rows by their primary key.
struct Rows {
    std::vector<std::string> valueColumns;
    std::map<QString, std::vector<QVariant>> byKey;
};

QVariant valueOf(const SQLite::Column& column) {
    if (column.isNull()) return {};
    if (column.isInteger()) return QVariant::fromValue<qint64>(column.getInt64());
    if (column.isFloat()) return column.getDouble();
    return QString::fromStdString(column.getString());
}

QString text(const QVariant& value) {
    if (value.isNull()) return QStringLiteral("NULL");
    if (value.typeId() == QMetaType::Double) return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

bool isNumber(const QVariant& value) {
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::LongLong;
}

// Totals kept by adding one row at a time may differ from one sum in the last bits.
bool same(const QVariant& kept, const QVariant& recomputed) {
    if (kept.isNull() || recomputed.isNull()) return kept.isNull() && recomputed.isNull();
    if (isNumber(kept) && isNumber(recomputed)) {
        const double a = kept.toDouble();
        const double b = recomputed.toDouble();
        return std::abs(a - b) <= 1e-9 * std::max({1.0, std::abs(a), std::abs(b)});
    }
    return kept.toString() == recomputed.toString();
}

std::vector<std::string> keyColumns(SQLite::Database& db, const std::string& table) {
    std::vector<std::pair<int, std::string>> keys;
    SQLite::Statement query(db, "SELECT name, pk FROM pragma_table_info(?) WHERE pk > 0");
    query.bind(1, table);
    while (query.executeStep()) keys.emplace_back(query.getColumn(1).getInt(), query.getColumn(0).getString());
    std::sort(keys.begin(), keys.end());
    std::vector<std::string> names;
    for (auto& key : keys) names.push_back(std::move(key.second));
    return names;
}

Rows readRows(SQLite::Database& db, const std::string& table, const std::vector<std::string>& keys,
              const std::string& where = {}) {
    Rows rows;
    SQLite::Statement query(db, "SELECT * FROM " + table + (where.empty() ? "" : " WHERE " + where));
    std::vector<int> keyAt;
    std::vector<int> valueAt;
    for (int i = 0; i < query.getColumnCount(); ++i) {
        const std::string name = query.getColumnName(i);
        if (std::find(keys.begin(), keys.end(), name) != keys.end()) {
            keyAt.push_back(i);
        } else {
            valueAt.push_back(i);
            rows.valueColumns.push_back(name);
        }
    }
    while (query.executeStep()) {
        QStringList key;
        for (const int i : keyAt)
            key << QString::fromStdString(query.getColumnName(i)) + QLatin1Char('=') +
                       text(valueOf(query.getColumn(i)));
        std::vector<QVariant> values;
        for (const int i : valueAt) values.push_back(valueOf(query.getColumn(i)));
        rows.byKey[key.join(QStringLiteral(", "))] = std::move(values);
    }
    return rows;
}

const std::vector<const char*>& fills() {
    static const std::vector<const char*> all = [] {
        std::vector<const char*> list{Schema::kFillProductSalesTotals, Schema::kFillSaleLineFigures,
                                      Schema::kFillSaleProfitFigures, Schema::kFillCatalogueTotals,
                                      Schema::kFillSaleHistoryRows};
        for (const auto* group :
             {&Schema::fillSalesDayTotals(), &Schema::fillStockDayTotals(), &Schema::fillProductDayMovements()})
            list.insert(list.end(), group->begin(), group->end());
        return list;
    }();
    return all;
}

// A scope as SQL: which kept rows it covers, and the views that stand, under the names of the
// tables the fill statements read, for the rows it recomputes them from. A temporary view
// shadows the table of its name for every statement of the connection, so they live only
// inside a savepoint that is rolled back or in which they are dropped again.
struct SqlScope {
    std::string keptWhere;  // empty: every row
    std::vector<std::pair<std::string, std::string>> views;
};

// A part's bounds, which views take from this scratch row (they take no parameters, and keys
// are the file's own texts, never pasted into SQL).
const std::string kLow = "(SELECT low FROM temp.kept_total_part)";
const std::string kHigh = "(SELECT high FROM temp.kept_total_part)";

std::string allOf(const std::vector<std::string>& conditions) {
    std::string out;
    for (const std::string& condition : conditions) {
        if (condition.empty()) continue;
        out += (out.empty() ? "" : " AND ") + condition;
    }
    return out;
}

std::string inPart(const std::string& column, const Scope& scope) {
    return allOf({scope.after ? column + " > " + kLow : "", scope.upTo ? column + " <= " + kHigh : ""});
}

// The day (the first ten characters) of a date column within the part; the bare column's
// bounds, which the day's imply, let its index narrow the rows.
std::string dayInPart(const std::string& column, const Scope& scope) {
    const std::string day = "substr(" + column + ", 1, 10)";
    return allOf({scope.after ? column + " > " + kLow + " AND " + day + " > " + kLow : "",
                  scope.upTo ? column + " < " + kHigh + " || char(1114111) AND " + day + " <= " + kHigh : ""});
}

std::string where(const std::string& condition) { return condition.empty() ? "" : " WHERE " + condition; }

// The three kinds of documents whose lines move stock.
struct Documents {
    const char* header;
    const char* lines;
    const char* key;
    const char* date;
};

const std::vector<Documents>& documents() {
    static const std::vector<Documents> all{
        {"sales", "sale_items", "sale_id", "created_at"},
        {"stock_entries", "stock_entry_items", "stock_entry_id", "receipt_date"},
        {"stock_adjustments", "stock_adjustment_items", "stock_adjustment_id", "created_at"}};
    return all;
}

SqlScope sqlScope(const std::string& table, const Scope& scope) {
    if (table == "catalogue_totals") return {};
    const bool recent = scope.since.isValid();
    // Digits and dashes only: a literal, as views take no parameters.
    const std::string day = recent ? "'" + scope.since.toString(Qt::ISODate).toStdString() + "'" : "";
    const auto since = [&](const std::string& column) { return recent ? column + " >= " + day : std::string(); };
    const auto lines = [](const std::string& condition) {
        return "SELECT rowid AS rowid, * FROM main.sale_items" + where(condition);
    };

    if (table == "product_sales_totals") {
        if (recent) {
            // The products the recent sales sold, a part being the sales of a stretch of time: a
            // product sold in two parts is compared twice, where parts of every product would
            // read the whole history's lines to find the recently sold ones.
            const std::string sold =
                "product_id IN (SELECT product_id FROM main.sale_items WHERE sale_id IN (SELECT id "
                "FROM main.sales WHERE " +
                allOf({since("created_at"), inPart("created_at", scope)}) + "))";
            return {sold, {{"sale_items", lines(sold)}}};
        }
        const std::string products = inPart("product_id", scope);
        if (products.empty()) return {};
        return {products, {{"sale_items", lines(products)}}};
    }
    if (table == "sale_line_figures" || table == "sale_profit_figures" || table == "sale_history_rows") {
        const std::string key = table == "sale_line_figures" ? "sale_id" : "id";
        // Over the recent days a part is a stretch of time, whose sales lie together in the
        // file and its time index; over the whole history a range of ids, which lines stored
        // before their sale have too.
        const std::string ofSales = allOf({since("created_at"), inPart(recent ? "created_at" : "id", scope)});
        if (ofSales.empty()) return {};
        SqlScope out;
        std::string ofLines;
        if (recent) {
            const std::string saleIds = "SELECT id FROM main.sales WHERE " + ofSales;
            out.keptWhere = key + " IN (" + saleIds + ")";
            ofLines = "sale_id IN (" + saleIds + ")";
        } else {
            // Lines stored before their sale count too: the lines' own key bounds them.
            out.keptWhere = inPart(key, scope);
            ofLines = inPart("sale_id", scope);
        }
        if (table != "sale_line_figures") out.views.emplace_back("sales", "SELECT * FROM main.sales WHERE " + ofSales);
        out.views.emplace_back("sale_items", lines(ofLines));
        return out;
    }
    if (table == "sales_day_totals" || table == "sales_day_uncosted") {
        const std::string ofSales = allOf({since("created_at"), dayInPart("created_at", scope)});
        if (ofSales.empty()) return {};
        return {allOf({since("day"), inPart("day", scope)}),
                {{"sales", "SELECT * FROM main.sales WHERE " + ofSales},
                 {"sale_items", lines("sale_id IN (SELECT id FROM main.sales WHERE " + ofSales + ")")}}};
    }
    if (table == "stock_day_totals") {
        const std::string receipts = allOf({since("receipt_date"), dayInPart("receipt_date", scope)});
        const std::string adjustments = allOf({since("created_at"), dayInPart("created_at", scope)});
        if (receipts.empty()) return {};
        return {allOf({since("day"), inPart("day", scope)}),
                {{"stock_entries", "SELECT * FROM main.stock_entries WHERE " + receipts},
                 {"stock_entry_items", "SELECT * FROM main.stock_entry_items WHERE stock_entry_id IN (SELECT id FROM "
                                       "main.stock_entries WHERE " +
                                           receipts + ")"},
                 {"stock_adjustments", "SELECT * FROM main.stock_adjustments WHERE " + adjustments},
                 {"stock_adjustment_items",
                  "SELECT * FROM main.stock_adjustment_items WHERE stock_adjustment_id IN (SELECT id FROM "
                  "main.stock_adjustments WHERE " +
                      adjustments + ")"}}};
    }
    if (table == "product_day_movements") {
        const std::string products = inPart("product_id", scope);
        const std::string keptWhere = allOf({since("day"), products});
        if (keptWhere.empty()) return {};
        SqlScope out{keptWhere, {}};
        for (const Documents& d : documents()) {
            const std::string header(d.header);
            const std::string ofHeaders = since(d.date);
            if (!ofHeaders.empty()) out.views.emplace_back(header, "SELECT * FROM main." + header + where(ofHeaders));
            // Within a part, the part's products' lines, whose documents' view keeps the recent
            // ones: reading every recent document's lines would cost each part as much.
            const std::string ofLines =
                !products.empty() || ofHeaders.empty()
                    ? products
                    : std::string(d.key) + " IN (SELECT id FROM main." + header + where(ofHeaders) + ")";
            out.views.emplace_back(d.lines,
                                   "SELECT rowid AS rowid, * FROM main." + std::string(d.lines) + where(ofLines));
        }
        return out;
    }
    throw std::logic_error("ConsistencyCheck: no scope of days for " + table);
}

// The part's bounds for the views and the kept rows' condition; in the caller's savepoint or
// transaction, which takes the table away again.
void writePart(SQLite::Database& db, const Scope& scope) {
    db.exec("DROP TABLE IF EXISTS temp.kept_total_part");
    if (!scope.after && !scope.upTo) return;
    db.exec("CREATE TEMP TABLE kept_total_part (low, high)");
    SQLite::Statement insert(db, "INSERT INTO temp.kept_total_part (low, high) VALUES (?, ?)");
    if (scope.after) insert.bind(1, *scope.after);
    if (scope.upTo) insert.bind(2, *scope.upTo);
    insert.exec();
}

// Recomputes the table within the scope into temp.kept_total_check, as the fill statements
// compute it from the rows; the caller holds a savepoint when the scope has views.
void recomputeInto(SQLite::Database& db, const std::string& table, const SqlScope& scope) {
    const std::string target = "INSERT INTO " + table + " ";
    db.exec("DROP TABLE IF EXISTS temp.kept_total_check");
    db.exec("CREATE TEMP TABLE kept_total_check AS SELECT * FROM main." + table + " WHERE 0");
    for (const auto& [name, select] : scope.views) db.exec("CREATE TEMP VIEW " + name + " AS " + select);
    for (const char* fill : fills()) {
        const std::string statement(fill);
        if (statement.rfind(target, 0) != 0) continue;
        db.exec("INSERT INTO temp.kept_total_check " + statement.substr(target.size()));
    }
    for (const auto& view : scope.views) db.exec("DROP VIEW temp." + view.first);
}

// Rolls back what was done since it began (the views, the scratch table), unless released.
class Savepoint {
public:
    explicit Savepoint(SQLite::Database& db) : db_(db) { db_.exec("SAVEPOINT kept_total_scope"); }
    ~Savepoint() {
        if (done_) return;
        try {
            db_.exec("ROLLBACK TO kept_total_scope");
            db_.exec("RELEASE kept_total_scope");
        } catch (...) {
            // the connection rolls back with its close
        }
    }
    void release() {
        db_.exec("RELEASE kept_total_scope");
        done_ = true;
    }
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;

private:
    SQLite::Database& db_;
    bool done_ = false;
};

QStringList compareRows(const QString& name, const Rows& kept, const Rows& recomputed) {
    QStringList out;
    for (const auto& [key, values] : kept.byKey) {
        const auto found = recomputed.byKey.find(key);
        if (found == recomputed.byKey.end()) {
            out << QStringLiteral("%1 [%2]: kept, but the rows give no such total").arg(name, key);
            continue;
        }
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (same(values[i], found->second[i])) continue;
            out << QStringLiteral("%1 [%2]: %3 kept as %4, the rows give %5")
                       .arg(name, key, QString::fromStdString(kept.valueColumns[i]), text(values[i]),
                            text(found->second[i]));
        }
    }
    for (const auto& [key, values] : recomputed.byKey)
        if (!kept.byKey.count(key)) out << QStringLiteral("%1 [%2]: missing, the rows give it").arg(name, key);
    return out;
}

QStringList compareScoped(SQLite::Database& db, const char* table, const Scope& scope) {
    const std::string name(table);
    const SqlScope sql = sqlScope(name, scope);
    const std::vector<std::string> keys = keyColumns(db, name);
    // One read of the file for both sides, so a write in between cannot show as a difference.
    Savepoint savepoint(db);
    writePart(db, scope);
    const Rows kept = readRows(db, "main." + name, keys, sql.keptWhere);
    recomputeInto(db, name, sql);
    const Rows recomputed = readRows(db, "temp.kept_total_check", keys);
    return compareRows(QString::fromLatin1(table), kept, recomputed);
}

void compareTable(SQLite::Database& db, const char* table, QStringList& out) {
    if (!KeptTotals::tableExists(db, table)) {
        out << QString::fromLatin1(table) + QStringLiteral(": the table is missing");
        return;
    }
    out << compareScoped(db, table, Scope::whole());
}

// One series of numbers a document is given once: the rows that hold them, each as its number
// and the row's name, the table (and column) that must exist for the rows to be read.
struct NumberSource {
    const char* table;
    const char* column;
    const char* rows;  // SELECT <number> AS n, <the row's name> AS r
};
struct NumberSeries {
    const char* name;
    std::vector<NumberSource> sources;
};

const std::vector<NumberSeries>& numberSeries() {
    static const std::vector<NumberSeries> series{
        {"sale number",
         {{"sales", "number", "SELECT number AS n, 'sale ' || id AS r FROM main.sales WHERE number IS NOT NULL"}}},
        // Whole refunds are marked on their sale, part refunds have a row: one series for both.
        {"refund number",
         {{"sales", "refund_number",
           "SELECT refund_number AS n, 'whole refund of sale ' || id AS r FROM main.sales WHERE refund_number IS NOT NULL"},
          {"sale_refunds", "number",
           "SELECT number AS n, 'part refund ' || id || ' of sale ' || sale_id AS r FROM main.sale_refunds "
           "WHERE number IS NOT NULL"}}},
        {"receipt number",
         {{"stock_entries", "number",
           "SELECT number AS n, 'stock receipt ' || id AS r FROM main.stock_entries WHERE number IS NOT NULL"}}},
        {"adjustment number",
         {{"stock_adjustments", "number",
           "SELECT number AS n, 'adjustment ' || id AS r FROM main.stock_adjustments WHERE number IS NOT NULL"}}},
        {"purchase-order number",
         {{"purchase_orders", "number",
           "SELECT number AS n, 'purchase order ' || id AS r FROM main.purchase_orders WHERE number IS NOT NULL"}}},
        {"tax-document number",
         {{"tax_documents", "number",
           "SELECT till_code || '-' || CASE kind WHEN 'invoice' THEN 'INV' WHEN 'credit_note' THEN 'CRN' "
           "ELSE 'RST' END || '-' || printf('%06d', number) AS n, 'tax document ' || uuid AS r FROM main.tax_documents"}}},
        {"e-receipt number",
         {{"eta_receipts", "receipt_number",
           "SELECT receipt_number AS n, 'e-receipt ' || uuid || ' of sale ' || sale_id AS r FROM main.eta_receipts"}}},
    };
    return series;
}

bool hasColumn(SQLite::Database& db, const char* table, const char* column) {
    SQLite::Statement query(db, "SELECT 1 FROM pragma_table_info(?) WHERE name = ?");
    query.bind(1, table);
    query.bind(2, column);
    return query.executeStep();
}

// Every number of a series that more than one row holds, with those rows.
void repeatedNumbers(SQLite::Database& db, QStringList& out) {
    for (const NumberSeries& series : numberSeries()) {
        std::string rows;
        for (const NumberSource& source : series.sources) {
            if (!hasColumn(db, source.table, source.column)) continue;
            rows += (rows.empty() ? "" : " UNION ALL ") + std::string(source.rows);
        }
        if (rows.empty()) continue;
        SQLite::Statement repeated(db, "SELECT n, group_concat(r, ', ') FROM (SELECT n, r FROM (" + rows +
                                           ") ORDER BY n, r) GROUP BY n HAVING count(*) > 1 ORDER BY n");
        while (repeated.executeStep())
            out << QStringLiteral("number used twice: %1 %2 is held by %3")
                       .arg(QString::fromLatin1(series.name), QString::fromStdString(repeated.getColumn(0).getString()),
                            QString::fromStdString(repeated.getColumn(1).getString()));
    }
}

// Each issued Z report against its shift's rows as they are now: the sales' count, their
// amounts and tax as sold (what part refunds gave back added again), and what each method
// took, as the close read them. Only the figures a report holds are compared: those issued
// before the totals were kept have no amounts.
void zReportsAgainstShifts(SQLite::Database& db, QStringList& out) {
    for (const char* table : {"z_reports", "shift_sales", "sales", "sale_payments", "sale_refunds"})
        if (!KeptTotals::tableExists(db, table)) return;
    SQLite::Statement reports(db,
                              "SELECT shift_id, till_id, number, figures FROM main.z_reports ORDER BY till_id, number");
    SQLite::Statement sales(db,
                            "SELECT s.id, COALESCE(s.payment_method, 'cash'), s.total_amount + (SELECT "
                            "TOTAL(r.total_amount) FROM main.sale_refunds r WHERE r.sale_id = s.id), s.tax_amount + "
                            "(SELECT TOTAL(r.tax_amount) FROM main.sale_refunds r WHERE r.sale_id = s.id) "
                            "FROM main.shift_sales ss JOIN main.sales s ON s.id = ss.sale_id WHERE ss.shift_id = ?");
    SQLite::Statement parts(db, "SELECT method, amount FROM main.sale_payments WHERE sale_id = ? ORDER BY rowid");
    while (reports.executeStep()) {
        const std::string shiftId = reports.getColumn(0).getString();
        const QJsonObject figures =
            QJsonDocument::fromJson(QByteArray::fromStdString(reports.getColumn(3).getString())).object();
        const int decimals = figures.value(QStringLiteral("decimals")).toInt(2);
        const auto units = [decimals](double amount) { return Vat::toUnits(amount, decimals); };
        qint64 count = 0, amount = 0, vat = 0;
        std::map<QString, qint64> byMethod;
        sales.bind(1, shiftId);
        while (sales.executeStep()) {
            ++count;
            amount += units(sales.getColumn(2).getDouble());
            vat += units(sales.getColumn(3).getDouble());
            parts.bind(1, sales.getColumn(0).getString());
            bool paidInParts = false;
            while (parts.executeStep()) {
                paidInParts = true;
                byMethod[QString::fromStdString(parts.getColumn(0).getString())] +=
                    units(parts.getColumn(1).getDouble());
            }
            parts.reset();
            if (!paidInParts)
                byMethod[QString::fromStdString(sales.getColumn(1).getString())] +=
                    units(sales.getColumn(2).getDouble());
        }
        sales.reset();

        std::map<QString, qint64> issuedByMethod;
        issuedByMethod[QStringLiteral("cash")] = qint64(figures.value(QStringLiteral("cashSales")).toDouble());
        for (const QJsonValue& method : figures.value(QStringLiteral("otherMethods")).toArray())
            issuedByMethod[method[QStringLiteral("method")].toString()] +=
                qint64(method[QStringLiteral("sales")].toDouble());
        byMethod.try_emplace(QStringLiteral("cash"), 0);
        for (const auto& [method, taken] : byMethod) issuedByMethod.try_emplace(method, 0);

        const QString report =
            QStringLiteral("Z report %1 of till '%2' (shift %3)")
                .arg(reports.getColumn(2).getInt64())
                .arg(QString::fromStdString(reports.getColumn(1).getString()), QString::fromStdString(shiftId));
        const auto differs = [&](const QString& what, qint64 issued, qint64 rows) {
            if (issued != rows)
                out << QStringLiteral("%1: %2 is %3 in the report, %4 in the shift's rows")
                           .arg(report, what)
                           .arg(issued)
                           .arg(rows);
        };
        if (figures.contains(QStringLiteral("salesCount")))
            differs(QStringLiteral("the sales' count"), figures.value(QStringLiteral("salesCount")).toInt(), count);
        if (figures.contains(QStringLiteral("salesAmount")))
            differs(QStringLiteral("the sales' amount in smallest units"),
                    qint64(figures.value(QStringLiteral("salesAmount")).toDouble()), amount);
        if (figures.contains(QStringLiteral("vatAmount")))
            differs(QStringLiteral("the sales' VAT in smallest units"),
                    qint64(figures.value(QStringLiteral("vatAmount")).toDouble()), vat);
        if (figures.contains(QStringLiteral("cashSales")))
            for (const auto& [method, issued] : issuedByMethod)
                differs(QStringLiteral("the %1 sales in smallest units").arg(method), issued, byMethod[method]);
    }
}

// Smallest units of an amount as a document prints it ("115.00" at 2 decimals: 11500).
qint64 unitsOf(const QString& printed, int decimals) { return Vat::toUnits(printed.toDouble(), decimals); }

// A sale with an issued tax invoice holds what its invoice says less what its credit notes
// gave back; a refunded sale, less all but its last note (the whole refund keeps the sale's
// amounts as they stood). Each note of a sale with a discount gives back a share rounded on
// its own, so each may leave the sale one smallest unit off. A document edited after issue is
// reported as such; the sale is not compared with it.
void invoicedSales(SQLite::Database& db, QStringList& out) {
    if (!KeptTotals::tableExists(db, "tax_documents") || !KeptTotals::tableExists(db, "sales")) return;
    const QSet<QString> edited = TaxJournal::edited(db);
    SQLite::Statement invoices(
        db, "SELECT d.sale_id, d.content, d.till_code || '-INV-' || printf('%06d', d.number), s.id IS NOT NULL, "
            "s.status, s.total_amount, s.tax_amount, COALESCE(s.number, s.id), d.uuid FROM tax_documents d "
            "LEFT JOIN sales s ON s.id = d.sale_id WHERE d.kind = 'invoice' ORDER BY d.sequence");
    SQLite::Statement notes(db, "SELECT content, uuid FROM tax_documents WHERE kind = 'credit_note' AND sale_id = ? "
                                "ORDER BY sequence");
    while (invoices.executeStep()) {
        const QString invoice = QString::fromStdString(invoices.getColumn(2).getString());
        if (invoices.getColumn(3).getInt() == 0) {
            out << QStringLiteral("tax journal: the sale of %1 is missing").arg(invoice);
            continue;
        }
        bool intact = !edited.contains(QString::fromStdString(invoices.getColumn(8).getString()));
        const QJsonObject content = QJsonDocument::fromJson(invoices.getColumn(1).getString().c_str()).object();
        const QString including = content.value(QStringLiteral("includingVat")).toString();
        const qsizetype point = including.indexOf(QLatin1Char('.'));
        const int decimals = point < 0 ? 0 : int(including.size() - point - 1);
        qint64 total = unitsOf(including, decimals);
        qint64 vat = unitsOf(content.value(QStringLiteral("vat")).toString(), decimals);
        std::vector<std::pair<qint64, qint64>> given;
        notes.reset();
        notes.bind(1, invoices.getColumn(0).getString());
        while (notes.executeStep()) {
            intact = intact && !edited.contains(QString::fromStdString(notes.getColumn(1).getString()));
            const QJsonObject note = QJsonDocument::fromJson(notes.getColumn(0).getString().c_str()).object();
            given.emplace_back(unitsOf(note.value(QStringLiteral("includingVat")).toString(), decimals),
                               unitsOf(note.value(QStringLiteral("vat")).toString(), decimals));
        }
        if (!intact) continue;
        const bool refunded = QString::fromStdString(invoices.getColumn(4).getString())
                                  .compare(QLatin1String("refunded"), Qt::CaseInsensitive) == 0;
        if (refunded && !given.empty()) given.pop_back();
        for (const auto& [noteTotal, noteVat] : given) {
            total -= noteTotal;
            vat -= noteVat;
        }
        const qint64 heldTotal = Vat::toUnits(invoices.getColumn(5).getDouble(), decimals);
        const qint64 heldVat = Vat::toUnits(invoices.getColumn(6).getDouble(), decimals);
        const auto slack = qint64(given.size());
        if (std::abs(heldTotal - total) > slack || std::abs(heldVat - vat) > slack) {
            const auto money = [decimals](qint64 units) {
                return QString::number(double(units) / std::pow(10.0, decimals), 'f', decimals);
            };
            out << QStringLiteral(
                       "sale %1: its amounts (total %2, VAT %3) are not those of its tax invoice %4 less its "
                       "credit notes (total %5, VAT %6)")
                       .arg(QString::fromStdString(invoices.getColumn(7).getString()), money(heldTotal), money(heldVat),
                            invoice, money(total), money(vat));
        }
    }
}

// The tax documents' and e-receipts' chains and numbers, and the invoiced sales' amounts.
void documents(SQLite::Database& db, QStringList& out) {
    out << TaxJournal::findings(db);
    out << EtaJournal::findings(db);
    invoicedSales(db, out);
}

}  // namespace

QStringList findings(SQLite::Database& db) {
    QStringList out;
    {
        SQLite::Statement check(db, "PRAGMA integrity_check");
        while (check.executeStep()) {
            const std::string line = check.getColumn(0).getString();
            if (line != "ok") out << QStringLiteral("integrity: ") + QString::fromStdString(line);
        }
    }
    {
        SQLite::Statement check(db, "PRAGMA foreign_key_check");
        while (check.executeStep()) {
            out << QStringLiteral("foreign key: %1 row %2 refers to a missing %3 row")
                       .arg(QString::fromStdString(check.getColumn(0).getString()),
                            QString::fromStdString(check.getColumn(1).getString()),
                            QString::fromStdString(check.getColumn(2).getString()));
        }
    }
    documents(db, out);
    repeatedNumbers(db, out);
    zReportsAgainstShifts(db, out);
    if (!KeptTotals::tableExists(db, "sale_items")) return out;
    if (!KeptTotals::current(db))
        out << QStringLiteral("kept totals differ from this build's: ") + KeptTotals::differences(db).describe();
    for (const char* table : Schema::keptTotalsTables()) {
        try {
            compareTable(db, table, out);
        } catch (const std::exception& e) {
            // an old definition the fill cannot write into
            out << QString::fromLatin1(table) + QStringLiteral(": cannot be compared with the rows: ") +
                       QString::fromUtf8(e.what());
        }
    }
    return out;
}

QStringList notes(SQLite::Database& db) { return TaxJournal::notes(db); }

bool inParts(const char* table) { return std::string(table) != "catalogue_totals"; }

std::optional<std::string> partEnd(SQLite::Database& db, const char* table, const Scope& scope, int rows) {
    const std::string name(table);
    if (!inParts(table)) throw std::logic_error("ConsistencyCheck: " + name + " compares in one piece");
    const std::string day = "'" + scope.since.toString(Qt::ISODate).toStdString() + "'";
    // Which keys the parts are ranges of: a kept table's first key column, or the sales' ids
    // (their times over the recent days).
    std::string source = "main." + name;
    std::string column = "day";
    // The days' tables list their days first: a start's recent days are their last rows.
    std::string since = scope.since.isValid() ? "day >= " + day : "";
    if (name == "product_day_movements" || (name == "product_sales_totals" && !scope.since.isValid())) {
        column = "product_id";
        since.clear();
    } else if (name == "product_sales_totals" || name == "sale_line_figures" || name == "sale_profit_figures" ||
               name == "sale_history_rows") {
        source = "main.sales";
        column = scope.since.isValid() ? "created_at" : "id";
        since = scope.since.isValid() ? "created_at >= " + day : "";
    }
    SQLite::Statement query(db, "SELECT " + column + " FROM " + source +
                                    where(allOf({scope.after ? column + " > ?1" : "", since})) + " ORDER BY " + column +
                                    " LIMIT 1 OFFSET ?2");
    if (scope.after) query.bind(1, *scope.after);
    query.bind(2, std::max(1, rows) - 1);
    if (!query.executeStep()) return std::nullopt;
    return query.getColumn(0).getString();
}

QStringList compare(SQLite::Database& db, const char* table, const Scope& scope) {
    return compareScoped(db, table, scope);
}

void rebuild(SQLite::Database& db, const char* table, const Scope& scope) {
    const std::string name(table);
    const SqlScope sql = sqlScope(name, scope);
    SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
    writePart(db, scope);
    recomputeInto(db, name, sql);
    db.exec("DELETE FROM main." + name + where(sql.keptWhere));
    db.exec("INSERT INTO main." + name + " SELECT * FROM temp.kept_total_check");
    db.exec("DROP TABLE temp.kept_total_check");
    db.exec("DROP TABLE IF EXISTS temp.kept_total_part");
    transaction.commit();
}

}  // namespace ConsistencyCheck
