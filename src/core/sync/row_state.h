#pragma once

#include <nlohmann/json.hpp>

#include <string>

class DatabaseService;

namespace SQLite {
class Database;
class Statement;
}  // namespace SQLite

// Stored rows as an event's state: every column by name, numbers as decimal strings (so no
// reader rounds them), NULL as null, and a category's or unit's integer key as that row's
// uid under "category" or "unit", since integer keys differ from till to till.
namespace till_sync::RowState {

// The current row of a statement that selected whole rows of table.
nlohmann::ordered_json of(SQLite::Database& db, SQLite::Statement& query, const std::string& table);
// The row of table whose column equals value; null when there is none. With the service that
// runs db, the reads are the connection's cached statements.
nlohmann::ordered_json one(SQLite::Database& db, const std::string& table, const std::string& column,
                           const std::string& value, DatabaseService* service = nullptr);
// The rows of table whose column equals value, in the order they were stored.
nlohmann::ordered_json many(SQLite::Database& db, const std::string& table, const std::string& column,
                            const std::string& value, DatabaseService* service = nullptr);
// A sale as it stands: {"sale": row, "items": [...], "payments": [...], "refunds": [{..., "items": [...]}]},
// "shift": the id of the shift it was made in, if any, and "reasons": [...] (refund_reasons
// rows) once something was given back with a reason.
// A checkout, which reads its sale back at every sale, gives the service.
nlohmann::ordered_json sale(SQLite::Database& db, const std::string& saleId, DatabaseService* service = nullptr);
// A shift as it stands: {"shift": row, "movements": [...], "sales": [...], "refunds": [...] (each
// without its local key), "z_report": row or null}.
nlohmann::ordered_json shift(SQLite::Database& db, const std::string& shiftId);
// A number as a decimal string that reads back to the same double.
std::string decimal(double value);

}  // namespace till_sync::RowState
