/*
 * Reads database rows into ordered JSON objects that carry a record's full state. The conversion
 * of a single row sits at the bottom: column names become keys, and numbers become text. Above it,
 * one lookup gives a single row or null and another gives an array of rows, and the sale and shift
 * builders put these together into nested documents. Everything here only reads, through several
 * separate queries, so the parts of a document agree with each other only if nothing writes
 * between them.
 */
#include "core/sync/row_state.h"

#include "core/database/bound_statement.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QLocale>
#include <QString>

#include <memory>

namespace till_sync::RowState {

namespace {

// The service's cached statement when one is given, else one of its own.
std::unique_ptr<BoundStatement> statement(SQLite::Database& db, DatabaseService* service, const std::string& sql) {
    if (service) return std::make_unique<BoundStatement>(*service, QString::fromStdString(sql));
    return std::make_unique<BoundStatement>(db, QString::fromStdString(sql));
}

// Asked before reading a table that a database may lack, because preparing a SELECT on a missing
// table throws.
bool tableExists(SQLite::Database& db, DatabaseService* service, const char* table) {
    const auto query = statement(db, service, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?");
    (*query)->bind(1, table);
    return (*query)->executeStep() && (*query)->getColumn(0).getInt() > 0;
}

// Answers an empty string both when no row has this id and when its uid is NULL; the caller turns
// either into a JSON null.
std::string uidOf(SQLite::Database& db, const char* table, long long id) {
    SQLite::Statement find(db, std::string("SELECT uid FROM ") + table + " WHERE id = ?");
    find.bind(1, static_cast<int64_t>(id));
    if (!find.executeStep() || find.getColumn(0).isNull()) return {};
    return find.getColumn(0).getString();
}

}  // namespace

// The shortest digits that read back as the same double, so 0.1 gives "0.1" and 2.50 gives "2.5",
// with no rounding on the way.
std::string decimal(double value) { return QString::number(value, 'g', QLocale::FloatingPointShortest).toStdString(); }

// Reads the row the query stands on, so executeStep() must have returned true first; it does not
// step the query itself.
nlohmann::ordered_json of(SQLite::Database& db, SQLite::Statement& query, const std::string& table) {
    nlohmann::ordered_json row = nlohmann::ordered_json::object();
    for (int i = 0; i < query.getColumnCount(); ++i) {
        const std::string name = query.getColumnName(i);
        const SQLite::Column value = query.getColumn(i);
        // A category's and a unit's own integer key means nothing on another till.
        if (name == "id" && (table == "categories" || table == "units")) continue;
        // A local integer key is swapped for the uid it points to: category_id 3 becomes
        // "category" with that category's uid. A NULL category_id fails this test and stays under
        // its own name as null.
        if ((name == "category_id" || name == "unit_id") && value.isInteger()) {
            const std::string uid = uidOf(db, name == "category_id" ? "categories" : "units", value.getInt64());
            row[name == "category_id" ? "category" : "unit"] =
                uid.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(uid);
            continue;
        }
        // Integers travel as text too, 1250 as "1250", so a JSON reader that keeps numbers as
        // doubles cannot lose digits beyond 2^53.
        if (value.isNull())
            row[name] = nullptr;
        else if (value.isInteger())
            row[name] = std::to_string(value.getInt64());
        else if (value.isFloat())
            row[name] = decimal(value.getDouble());
        else
            row[name] = value.getString();
    }
    return row;
}

// Table and column are joined into the SQL because a parameter cannot stand for an identifier; the
// value is bound. No match gives a JSON null, not an empty object.
nlohmann::ordered_json one(SQLite::Database& db, const std::string& table, const std::string& column,
                           const std::string& value, DatabaseService* service) {
    const auto query = statement(db, service, "SELECT * FROM " + table + " WHERE " + column + " = ?");
    (*query)->bind(1, value);
    if (!(*query)->executeStep()) return nullptr;
    return of(db, **query, table);
}

nlohmann::ordered_json many(SQLite::Database& db, const std::string& table, const std::string& column,
                            const std::string& value, DatabaseService* service) {
    // Without an ORDER BY SQLite promises no order; rowid keeps the array the same from one read
    // to the next.
    const auto query = statement(db, service, "SELECT * FROM " + table + " WHERE " + column + " = ? ORDER BY rowid");
    (*query)->bind(1, value);
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    while ((*query)->executeStep()) rows.push_back(of(db, **query, table));
    return rows;
}

nlohmann::ordered_json sale(SQLite::Database& db, const std::string& saleId, DatabaseService* service) {
    nlohmann::ordered_json state;
    state["sale"] = one(db, "sales", "id", saleId, service);
    state["items"] = many(db, "sale_items", "sale_id", saleId, service);
    state["payments"] = many(db, "sale_payments", "sale_id", saleId, service);
    nlohmann::ordered_json refunds = many(db, "sale_refunds", "sale_id", saleId, service);
    // Each refund's id is already text here, as the row conversion leaves it, and serves as the
    // key for its nested items.
    for (auto& refund : refunds)
        refund["items"] = many(db, "sale_refund_items", "refund_id", refund["id"].get<std::string>(), service);
    state["refunds"] = std::move(refunds);
    // The shift of its till the sale was made in.
    if (tableExists(db, service, "shift_sales")) {
        const nlohmann::ordered_json link = one(db, "shift_sales", "sale_id", saleId, service);
        // A sale without a link gets no "shift" key at all, unlike a missing sale row, which shows
        // as null.
        if (link.is_object()) state["shift"] = link["shift_id"];
    }
    // Why each refund was made (and the credit note it issued) is shown with the sale.
    if (tableExists(db, service, "refund_reasons")) {
        nlohmann::ordered_json reasons = many(db, "refund_reasons", "sale_id", saleId, service);
        if (!reasons.empty()) state["reasons"] = std::move(reasons);
    }
    return state;
}

nlohmann::ordered_json shift(SQLite::Database& db, const std::string& shiftId) {
    nlohmann::ordered_json state;
    state["shift"] = one(db, "shifts", "id", shiftId);
    state["movements"] = many(db, "shift_cash_movements", "shift_id", shiftId);
    state["sales"] = many(db, "shift_sales", "shift_id", shiftId);
    nlohmann::ordered_json refunds = many(db, "shift_refunds", "shift_id", shiftId);
    for (auto& refund : refunds) refund.erase("id");
    state["refunds"] = std::move(refunds);
    // Null while the shift has no row in z_reports.
    state["z_report"] = one(db, "z_reports", "shift_id", shiftId);
    return state;
}

}  // namespace till_sync::RowState
