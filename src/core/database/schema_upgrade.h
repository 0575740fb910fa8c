#pragma once

#include <SQLiteCpp/Database.h>

#include <string>

// Runs on the database worker, inside the open's exclusive transaction.
namespace SchemaUpgrade {
void upgrade(SQLite::Database& db, int oldVersion, int newVersion);
bool columnExists(SQLite::Database& db, const std::string& table, const std::string& column);
// One line with the columns of the two characteristics tables; never throws.
void logDiagnostics(SQLite::Database& db);
}  // namespace SchemaUpgrade
