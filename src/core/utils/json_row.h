#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace SQLite {
class Database;
class Statement;
}  // namespace SQLite

// Rows written from JSON maps whose keys are our own column names.
namespace JsonRow {

// Binds null as NULL, a flag as 0/1, integers, reals and texts; anything else throws.
void bind(SQLite::Statement& statement, int index, const nlohmann::ordered_json& value);

// Binds the row's values in order from `first`; answers the next free index.
int bindAll(SQLite::Statement& statement, const nlohmann::ordered_json& row, int first = 1);

// Inserts the row into the table (after refusing numbers that are not finite).
void insert(SQLite::Database& db, const std::string& table, const nlohmann::ordered_json& row);

}  // namespace JsonRow
