#pragma once

#include <SQLiteCpp/Database.h>

#include <QDate>
#include <QStringList>

#include <optional>
#include <string>

// Checks an open database: SQLite's integrity check, the foreign keys, every kept total
// against the figures recomputed from the rows, and every issued Z report against its shift's
// rows. Answers one line per finding, none when the
// file is sound. Reads only (its scratch tables are temporary); runs on the database worker
// or on a connection of the caller's own. Throws when the file cannot be read at all.
namespace ConsistencyCheck {

QStringList findings(SQLite::Database& db);
// What happened to the file that is no fault of it, one line each: a recorded restore of an
// older backup (TaxJournal::notes).
QStringList notes(SQLite::Database& db);

// Which figures of a kept table a comparison covers. Whole: all of them. From a day: those
// the sales, receipts and adjustments of that day and later make (each product's all-time
// totals for the products sold then; the catalogue's figures always whole), read through a
// few indexed rows instead of the whole history. A part narrows either to the keys after
// `after` and up to `upTo` (a missing side open) of the table's parts (partEnd), so a long
// comparison can run as several short ones.
struct Scope {
    QDate since;  // null: the whole history
    std::optional<std::string> after;
    std::optional<std::string> upTo;
    static Scope whole() { return {}; }
    static Scope from(QDate day) { return {day, {}, {}}; }
};

// Whether `table` compares in parts; the catalogue's one row does not.
bool inParts(const char* table);

// Where the part of the scope starting after scope.after ends so that it holds about `rows`
// keys: the last of them, or none when fewer are left (the part then runs to the end). The
// keys are the table's first key column, but the sales' for the tables of each sale (their
// ids, or over the recent days their times) and the sales' times for the products' totals
// over the recent days. Reads only.
std::optional<std::string> partEnd(SQLite::Database& db, const char* table, const Scope& scope, int rows);

// One line per figure of `table` within the scope that differs from the rows; none when they
// agree. Reads only. Throws when the table cannot be read or recomputed.
QStringList compare(SQLite::Database& db, const char* table, const Scope& scope);

// Replaces the figures of `table` within the scope by those the rows give, in one
// transaction of its own. Throws (nothing changed) when the file cannot be written.
void rebuild(SQLite::Database& db, const char* table, const Scope& scope);

}  // namespace ConsistencyCheck
