#include "core/database/consistency_check.h"

#include "core/database/kept_totals.h"
#include "core/database/schema.h"
#include "core/database/tax_journal.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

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

SqlScope sqlScope(const std::string& table, const Scope& scope) {
    if (!scope.since.isValid() || table == "catalogue_totals") return {};
    // Digits and dashes only: a literal, as views take no parameters.
    const std::string day = "'" + scope.since.toString(Qt::ISODate).toStdString() + "'";
    const std::string sales = "SELECT * FROM main.sales WHERE created_at >= " + day;
    const std::string saleIds = "SELECT id FROM main.sales WHERE created_at >= " + day;
    const std::string linesOfSales = "SELECT rowid AS rowid, * FROM main.sale_items WHERE sale_id IN (" + saleIds + ")";
    if (table == "product_sales_totals") {
        const std::string sold = "SELECT product_id FROM main.sale_items WHERE sale_id IN (" + saleIds + ")";
        return {"product_id IN (" + sold + ")",
                {{"sale_items", "SELECT rowid AS rowid, * FROM main.sale_items WHERE product_id IN (" + sold + ")"}}};
    }
    if (table == "sale_line_figures") return {"sale_id IN (" + saleIds + ")", {{"sale_items", linesOfSales}}};
    if (table == "sale_profit_figures")
        return {"id IN (" + saleIds + ")", {{"sales", sales}, {"sale_items", linesOfSales}}};
    if (table == "sale_history_rows")
        return {"id IN (" + saleIds + ")", {{"sales", sales}, {"sale_items", linesOfSales}}};
    if (table == "sales_day_totals" || table == "sales_day_uncosted")
        return {"day >= " + day, {{"sales", sales}, {"sale_items", linesOfSales}}};
    if (table == "stock_day_totals" || table == "product_day_movements") {
        const std::string receipts = "SELECT id FROM main.stock_entries WHERE receipt_date >= " + day;
        const std::string adjustments = "SELECT id FROM main.stock_adjustments WHERE created_at >= " + day;
        SqlScope stock{
            "day >= " + day,
            {{"stock_entries", "SELECT * FROM main.stock_entries WHERE receipt_date >= " + day},
             {"stock_entry_items", "SELECT * FROM main.stock_entry_items WHERE stock_entry_id IN (" + receipts + ")"},
             {"stock_adjustments", "SELECT * FROM main.stock_adjustments WHERE created_at >= " + day},
             {"stock_adjustment_items",
              "SELECT * FROM main.stock_adjustment_items WHERE stock_adjustment_id IN (" + adjustments + ")"}}};
        if (table == "product_day_movements")
            stock.views.insert(stock.views.end(), {{"sales", sales}, {"sale_items", linesOfSales}});
        return stock;
    }
    throw std::logic_error("ConsistencyCheck: no scope of days for " + table);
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
    out << TaxJournal::findings(db);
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

QStringList compare(SQLite::Database& db, const char* table, const Scope& scope) {
    return compareScoped(db, table, scope);
}

void rebuild(SQLite::Database& db, const char* table, const Scope& scope) {
    const std::string name(table);
    const SqlScope sql = sqlScope(name, scope);
    SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
    recomputeInto(db, name, sql);
    db.exec("DELETE FROM main." + name + (sql.keptWhere.empty() ? "" : " WHERE " + sql.keptWhere));
    db.exec("INSERT INTO main." + name + " SELECT * FROM temp.kept_total_check");
    db.exec("DROP TABLE temp.kept_total_check");
    transaction.commit();
}

}  // namespace ConsistencyCheck
