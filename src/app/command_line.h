#pragma once

#include <QStringList>

#include <optional>

// The program's own options, answered before any window or data folder is touched.
namespace CommandLine {

// Exit status of a command line the program cannot use (an unknown option, a missing value).
inline constexpr int kUsageError = 2;

// main's arguments. Answers the exit status when an option was handled (its output already
// printed); nothing when the window should start, with links left as they were.
std::optional<int> handle(int argc, char** argv);

// The consistency check of a database file, opened read-only: prints the findings and
// answers 0 when there are none, 1 when there are or the file cannot be read.
int checkData(const QString& path);

// Creates or upgrades the shop server's schema on the database a libpq connection text
// names, and gives the tills' role (its password read from standard input) only the rights
// tills need. Answers 0 when done, 1 otherwise (the reason printed).
int initShopServer(const QString& connection, const QString& role);

}  // namespace CommandLine
