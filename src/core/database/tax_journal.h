#pragma once

#include <SQLiteCpp/Database.h>

#include <QDateTime>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// The journal of issued tax documents (invoices and credit notes), which nothing rewrites.
//
// Each document gets the next number of its kind on this till, with no gaps, a UUID, and a
// SHA-256 over its canonical text joined to the previous document's hash, so an edited,
// deleted or re-ordered document breaks the chain that findings() walks. Triggers refuse
// every UPDATE and DELETE of the journal, and the DELETE of a sale it holds an invoice of.
//
// The highest number of each kind this till issued (its e-receipts' as well) is also kept
// outside the file, in "tax_numbers.json" beside it: reserved before the document's
// transaction commits, issued after (IssuedNumbersFile::reserve, confirmed by TillWrite::commit). A
// number only reserved and not in the file is a crash before the commit: the next document
// gets it, and nothing is recorded. A file behind the numbers issued is either an older copy
// put back (a restore) or a file whose last documents were deleted. Only the first is behind
// its till's next numbers too (IssuedNumbersFile::olderThanTillNextNumbers), or was put back by the
// program's own restore, which marks it (markRestore): at the next open the journal records
// the restore (with the backup it came from, when marked) and the numbers it lost as breaks
// of their own ("restore") and numbering continues past them, so no number is ever issued
// twice; the check names them as notes, not as faults. The deleted documents are no restore:
// numbering still continues past them, and the check reports them missing.
namespace TaxJournal {

enum class Kind { invoice, creditNote };

struct Issued {
    qint64 sequence = 0;  // the journal's order
    QString kind;         // "invoice", "credit_note"
    QString uuid;
    QString number;  // "T1-INV-000001"
    QString hash;
    QString issuedAt;     // ISO 8601 with its offset from UTC
    QJsonObject content;  // as issued
};

// Creates the journal and its guards when missing, records a restore's break and, outside a
// transaction (on every open), settles the kept numbers with the file.
void ensure(SQLite::Database& db);

// The file beside the database that keeps the highest numbers issued; empty for a database
// in memory.
QString numbersFilePath(SQLite::Database& db);
// Marks the file at databasePath as put back from the backup named backupName on `on`, for
// its next open to record. Called once the restored file has replaced the live one. Throws
// std::runtime_error when the mark cannot be written.
void markRestore(const QString& databasePath, const QString& backupName, const QDate& on);
// How many invoices and credit notes this till issued that `file` (a backup) does not hold,
// by the numbers kept in `numbersFile`: what restoring it would lose.
int issuedAfter(SQLite::Database& file, const QString& numbersFile);

// Issues the next document of its kind inside the caller's transaction. `content` is the
// document as printed (seller, lines, totals, code); it is stored in canonical form (keys
// sorted, no spaces) and hashed with the number, the time and the previous hash.
Issued issue(SQLite::Database& db, Kind kind, const QString& saleId, const QString& refersTo,
             const QJsonObject& content, const QDateTime& issuedAt);

// The document issued for a sale, the invoice or the latest credit note, with its content;
// none: empty uuid.
Issued issuedFor(SQLite::Database& db, const QString& saleId, Kind kind);

// Every invoice and credit note issued for a sale, in the journal's order.
std::vector<Issued> allFor(SQLite::Database& db, const QString& saleId);

// One line per document whose hash or link is wrong, per number missing or out of order
// (numbers a recorded restore lost are not missing); none when the chain is whole. A file
// without the journal has nothing to report.
QStringList findings(SQLite::Database& db);
// One line per range of numbers of the kinds ("invoice", "credit_note", "e_receipt") kept
// beside the file as issued that the file neither holds nor lost in a recorded restore,
// unless the file is an older copy (a restore its next open records); none else.
QStringList missingIssued(SQLite::Database& db, const QStringList& kinds);
// The UUIDs of the documents whose hash is not that of their content (edited after issue).
QSet<QString> edited(SQLite::Database& db);
// One line per recorded restore: "restored on <date> from <backup>" for a restore the
// program made; for any other, when it was recorded, a line per range of numbers it lost.
QStringList notes(SQLite::Database& db);

// The ranges of numbers of `kind` ("invoice", "credit_note", "e_receipt") the recorded
// restores lost, in the journal's order.
std::vector<std::pair<qint64, qint64>> lostRanges(SQLite::Database& db, const QString& till, const QString& kind);

// The till's code in the numbers: the till's own when the file names one, else "T1".
QString tillCode(SQLite::Database& db);

// The text hashed for one document (also what a check recomputes).
QByteArray canonical(qint64 sequence, const QString& uuid, const QString& kind, qint64 number, const QString& till,
                     const QString& saleId, const QString& refersTo, const QString& issuedAt, const QString& content,
                     const QString& previousHash);

}  // namespace TaxJournal
