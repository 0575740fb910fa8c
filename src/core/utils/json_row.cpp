#include "core/utils/json_row.h"

#include "core/utils/stored_numbers.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <stdexcept>

namespace JsonRow {

void bind(SQLite::Statement& statement, int index, const nlohmann::ordered_json& value) {
    if (value.is_null())
        statement.bind(index);
    else if (value.is_boolean())
        statement.bind(index, value.get<bool>() ? 1 : 0);
    else if (value.is_number_integer())
        statement.bind(index, value.get<std::int64_t>());
    else if (value.is_number())
        statement.bind(index, value.get<double>());
    else if (value.is_string())
        statement.bind(index, value.get<std::string>());
    else
        throw std::invalid_argument("A column value must be a text, a number, a flag or null");
}

int bindAll(SQLite::Statement& statement, const nlohmann::ordered_json& row, int first) {
    int index = first;
    for (const auto& value : row) bind(statement, index++, value);
    return index;
}

void insert(SQLite::Database& db, const std::string& table, const nlohmann::ordered_json& row) {
    StoredNumbers::requireFinite(row);
    std::string columns;
    std::string marks;
    for (auto it = row.begin(); it != row.end(); ++it) {
        if (!columns.empty()) {
            columns += ", ";
            marks += ", ";
        }
        columns += it.key();
        marks += "?";
    }
    SQLite::Statement statement(db, "INSERT INTO " + table + " (" + columns + ") VALUES (" + marks + ")");
    bindAll(statement, row);
    statement.exec();
}

}  // namespace JsonRow
