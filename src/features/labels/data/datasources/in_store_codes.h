#pragma once

#include <SQLiteCpp/Database.h>

#include <QString>

namespace labels {

// Barcodes the shop gives its own products: EAN-13 codes of the in-store range, "2" and an
// eleven-digit serial ("2000000000015" is the first), with their check digit.
//
// A serial is handed out once. The highest one handed out is kept beside the database in
// "in_store_codes.json" (written before the caller's transaction commits), so neither a
// deleted product nor a restored older backup brings one back; a file without it (moved to
// another computer) continues after the highest serial its products hold. A code some
// product already holds (typed by hand) is passed over.
namespace InStoreCodes {

// The code of a serial (1 up to 99,999,999,999).
QString codeOf(qint64 serial);
// The serial of an in-store code; 0 for any other code.
qint64 serialOf(const QString& code);
// The file beside the database that keeps the highest serial; empty for a database in memory.
QString numbersFilePath(SQLite::Database& db);
// The next code, kept as handed out; on the database worker. Throws std::runtime_error
// when the counter cannot be kept or the range is used up.
QString next(SQLite::Database& db);

}  // namespace InStoreCodes
}  // namespace labels
