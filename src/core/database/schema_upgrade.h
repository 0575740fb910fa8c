#pragma once

#include <SQLiteCpp/Database.h>

#include <QString>

#include <string>

// Runs on the database worker.
namespace SchemaUpgrade {
// Inside the open's exclusive transaction.
void upgrade(SQLite::Database& db, int oldVersion, int newVersion);
bool columnExists(SQLite::Database& db, const std::string& table, const std::string& column);
// One line with the columns of the two characteristics tables; never throws.
void logDiagnostics(SQLite::Database& db);
}  // namespace SchemaUpgrade
