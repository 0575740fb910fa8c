#pragma once

#include <SQLiteCpp/Database.h>

#include <QDate>
#include <QStringList>

// Checks an open database: SQLite's integrity check, the foreign keys, and every kept total
// against the figures recomputed from the rows. Answers one line per finding, none when the
// file is sound. Reads only (its scratch tables are temporary); runs on the database worker
// or on a connection of the caller's own. Throws when the file cannot be read at all.
namespace ConsistencyCheck {

QStringList findings(SQLite::Database& db);

// Which figures of a kept table a comparison covers. Whole: all of them. From a day: those
// the sales, receipts and adjustments of that day and later make (each product's all-time
// totals for the products sold then; the catalogue's figures always whole), read through a
// few indexed rows instead of the whole history.
struct Scope {
    QDate since;  // null: the whole history
    static Scope whole() { return {}; }
    static Scope from(QDate day) { return {day}; }
};

// One line per figure of `table` within the scope that differs from the rows; none when they
// agree. Reads only. Throws when the table cannot be read or recomputed.
QStringList compare(SQLite::Database& db, const char* table, const Scope& scope);

// Replaces the figures of `table` within the scope by those the rows give, in one
// transaction of its own. Throws (nothing changed) when the file cannot be written.
void rebuild(SQLite::Database& db, const char* table, const Scope& scope);

}  // namespace ConsistencyCheck
