#pragma once

#include <SQLiteCpp/Database.h>

#include <string>

// Runs on the database worker.
namespace SchemaUpgrade {
// Inside the open's exclusive transaction.
void upgrade(SQLite::Database& db, int oldVersion, int newVersion);
bool columnExists(SQLite::Database& db, const std::string& table, const std::string& column);
// Creates product_sales_totals and its triggers on a file with sale lines that lacks them
// (a new file, or one written before they existed), filled from the lines in one
// transaction of its own. A file without sale_items is left alone; a failure is logged and
// leaves the file as it was.
void ensureProductSalesTotals(SQLite::Database& db);
// The same for sales_day_totals and sales_day_uncosted.
void ensureSalesDayTotals(SQLite::Database& db);
// The same for stock_day_totals.
void ensureStockDayTotals(SQLite::Database& db);
// One line with the columns of the two characteristics tables; never throws.
void logDiagnostics(SQLite::Database& db);
}  // namespace SchemaUpgrade
