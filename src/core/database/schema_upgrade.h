#pragma once

#include <SQLiteCpp/Database.h>

#include <QString>

#include <string>

// Runs on the database worker.
namespace SchemaUpgrade {
// Inside the open's exclusive transaction.
void upgrade(SQLite::Database& db, int oldVersion, int newVersion);
bool columnExists(SQLite::Database& db, const std::string& table, const std::string& column);
// Writes one line to the debug log and waits for it, so the log shows how far an upgrade
// got; a lost line is ignored.
void logAndWait(const QString& line);
// One line with the columns of the two characteristics tables; never throws.
void logDiagnostics(SQLite::Database& db);
}  // namespace SchemaUpgrade
