#pragma once

#include <SQLiteCpp/Database.h>

#include <QStringList>

// Checks an open database: SQLite's integrity check, the foreign keys, and every kept total
// against the figures recomputed from the rows. Answers one line per finding, none when the
// file is sound. Reads only (its scratch tables are temporary); runs on the database worker
// or on a connection of the caller's own. Throws when the file cannot be read at all.
namespace ConsistencyCheck {

QStringList findings(SQLite::Database& db);

}  // namespace ConsistencyCheck
