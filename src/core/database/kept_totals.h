#pragma once

#include <SQLiteCpp/Database.h>

#include <QStringList>

#include <string>

// The kept totals (product_sales_totals, sale_line_figures, sale_profit_figures, sales_day_totals, sales_day_uncosted,
// stock_day_totals, catalogue_totals, sale_history_rows,
// product_day_movements), their indexes (and the index of the sale lines without
// a cost at sale), the search indexes (sale_search, product_search) and the triggers that keep
// them, taken as one set. Runs on the database worker.
//
// Whether a file's set is current is decided here alone, by two marks; readers only ask
// DatabaseService::keptTotalsUsable():
//  - the version, kVersion, stored in the file's table kept_totals_version when the set was
//    last filled. It stands for how the set is filled, which nothing in the file shows:
//    raise it when a fill statement or the order of the rebuild changes.
//  - the fingerprint, a SHA-256 of the set's definitions as SQLite stores them (each table,
//    index and trigger of the set by name, and any trigger that names one of its tables),
//    taken from the file at each open. It changes with any definition this build changes, and
//    with whatever another build, an upgrade or a hand left of the set: an object missing,
//    changed, or extra (an old trigger under another name would still add to the totals).
// Both as this build's: the set is current and the open writes nothing. Else the whole set is
// dropped and rebuilt from the rows in one transaction.
//
// This build's fingerprint is written down in kFingerprint rather than taken at each start
// from a scratch database holding this build's set: that cost 13 ms before any screen could
// read. A test takes it from a new file, whose set is this build's, and names the new value
// when a definition of the set changes and kFingerprint does not (every open would otherwise
// rebuild). Only a rebuild's log and the consistency check still make the scratch database,
// to name what differs.
//
// user_version is left to the schema, so backups still restore across builds.
namespace KeptTotals {

constexpr int kVersion = 11;
constexpr const char* kFingerprint = "79e10281094abcc53db06404d8ff50779e72012313771af0cb5e4d2c12830995";

// The fingerprint of the set the file holds.
std::string fingerprint(SQLite::Database& db);

// Whether the file's set is this build's: the stored version and the fingerprint agree.
bool current(SQLite::Database& db);

// What differs between the file's set and this build's, by name.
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

// When the set is not current, drops it and rebuilds it all from the rows in one
// transaction, and logs what was rebuilt. Answers whether the totals can be read: false
// when the rebuild failed (another program holds the file for writing, a read-only file;
// logged, and the next open retries) or the file has no sale lines table. Never throws.
bool ensure(SQLite::Database& db);

// Drops the kept totals' tables, the triggers that keep them and their indexes on other
// tables, in one transaction; the search indexes stay, as the pages' searches read them
// whatever the totals' state. For a long write into a file that holds none of what the
// totals sum yet: the write no longer keeps them row by row, and ensure() rebuilds the set
// once from the rows (the next open does, when the process ends first: the set is then not
// current). Throws on failure, the set left as it was.
void setAside(SQLite::Database& db);

// Whether the kept totals are set aside: the file has sale lines and none of their tables.
bool isAside(SQLite::Database& db);

// Whether the file holds a table of that name.
bool tableExists(SQLite::Database& db, const char* name);

}  // namespace KeptTotals
