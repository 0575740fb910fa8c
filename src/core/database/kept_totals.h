#pragma once

#include <SQLiteCpp/Database.h>

#include <QStringList>

// The kept totals (product_sales_totals, sale_line_figures, sale_profit_figures, sales_day_totals, sales_day_uncosted,
// stock_day_totals, catalogue_totals), their indexes (and the index of the sale lines without
// a cost at sale), the search indexes (sale_search, product_search) and the triggers that keep
// them, taken as one set whose version is stored in the file's own table
// kept_totals_version. user_version is left to the schema, so backups still restore across
// builds. Runs on the database worker.
namespace KeptTotals {

// Raise it whenever a statement of the set or the way it is filled changes.
constexpr int kVersion = 7;

// What differs between the file's set and this build's.
struct Differences {
    int storedVersion = 0;  // 0: none stored
    QStringList missing;    // expected, not in the file
    QStringList changed;    // in the file with another definition
    QStringList extra;      // in the file, not expected (an old trigger writing the totals)

    bool none() const { return storedVersion == kVersion && missing.isEmpty() && changed.isEmpty() && extra.isEmpty(); }
    // "stored version 0; missing: a, b; changed: c"
    QString describe() const;
};

Differences differences(SQLite::Database& db);

// When the set differs from this build's, drops it and rebuilds it all from the rows in
// one transaction, and logs what was rebuilt. Answers whether the totals can be read: false
// when the rebuild failed (another program holds the file for writing, a read-only file;
// logged, and the next open retries) or the file has no sale lines table. Never throws.
bool ensure(SQLite::Database& db);

// Whether the file holds a table of that name.
bool tableExists(SQLite::Database& db, const char* name);

}  // namespace KeptTotals
