#pragma once

#include <SQLiteCpp/Database.h>

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

// The highest numbers a shop's file has handed out (or the next ones), kept in a small JSON
// file beside it and written before the transaction that uses them commits: a restored older
// copy of the file is behind them, so no number is ever handed out twice. The file is
// readable by its owner alone.
namespace IssuedNumbersFile {

// Numbers kept for one owner: the text under `key` names it, and a file naming another owner
// holds none of its numbers.
struct Owner {
    QString key;
    QString id;
};

// The file `name` in the database's folder; empty for a database in memory.
QString beside(SQLite::Database& db, const QString& name);
// The number kept under key (for example {"T1", "invoice"}); 0 when the file or the key is missing.
qint64 read(const QString& file, const QStringList& key);
// The numbers kept under the keys, from one reading of the file; 0 for each one missing (each
// one, in a file of another owner).
QList<qint64> read(const QString& file, const QList<QStringList>& keys, const std::optional<Owner>& owner);
// As read, or nothing when the file is missing, unreadable or names another owner: then it
// cannot vouch for the owner's numbers.
std::optional<QList<qint64>> readHeld(const QString& file, const QList<QStringList>& keys, const Owner& owner);
// Raises the number kept under key to at least number, replacing the file whole. Throws
// std::runtime_error(failure) when it cannot be written. Does nothing for an empty path.
void raise(const QString& file, const QStringList& key, qint64 number, const char* failure);
// How a write reaches the disk: synced before it counts, or only renamed into place, for
// numbers written at every sale whose file holds the same numbers on disk as soon as the
// system writes it out (a write lost with the power leaves the older copy or none; the
// database itself still holds them).
enum class Write { synced, renamed };
// Raises each number under its key to at least its own, in one write of the file; a file of
// another owner is replaced by the owner's. Writes nothing when the file holds them already.
void raise(const QString& file, const QList<std::pair<QStringList, qint64>>& numbers, const char* failure,
           const std::optional<Owner>& owner, Write write = Write::synced);

// As raise, and drops the top-level entry `forget` in the same write.
void raiseAndForget(const QString& file, const QList<std::pair<QStringList, qint64>>& numbers, const QString& forget,
                    const char* failure, const std::optional<Owner>& owner, Write write = Write::synced);

// The file beside a database that keeps its till's next numbers (next number of each series,
// keyed "event", "sale", …, and the till's id under "till_id"); empty for a database in memory.
QString tillNextNumbersPath(const std::string& databasePath);
// Whether the file is an older copy than the till's next numbers kept beside it say: a series of
// its till table behind the numbers kept as given. False without a till or a kept copy of its
// own. A file whose last document alone was deleted is not older: its till counted on.
bool olderThanTillNextNumbers(SQLite::Database& db);

// The object kept under the top-level name; empty when there is none.
QJsonObject entry(const QString& file, const QString& name);
// Keeps value under the top-level name (an empty value removes it), in one synced write.
// Throws std::runtime_error(failure) when it cannot be written. Does nothing for an empty path.
void putEntry(const QString& file, const QString& name, const QJsonObject& value, const char* failure);

// Sets each number under its key to exactly its own (lower as well as higher), in one write.
void put(const QString& file, const QList<std::pair<QStringList, qint64>>& numbers, const char* failure);

// A document's number kept in two steps, so that a crash is told from a restore: reserve()
// raises the number under the reserved key (key's last name + "_reserved") before the
// transaction that writes the document commits, and confirm() raises it under key itself once
// it committed. A number under key alone (as files of earlier versions hold them) is issued.
QStringList reservedKey(const QStringList& key);
// Keeps number as reserved and remembers it for the connection's next confirm(); `written`
// tells, after the commit, whether the document is in the file. Throws as raise does.
void reserve(SQLite::Database& db, const QString& file, const QStringList& key, qint64 number, const char* failure,
             std::function<bool(SQLite::Database&)> written, Write write = Write::synced);
// After the connection's transaction committed: keeps as issued every number it reserved
// whose document the file now holds, and forgets the rest (a transaction rolled back).
// Never throws: a number left reserved is found issued in the file at the next open.
void confirm(SQLite::Database& db);

// For tests only: called with the name of each step of keeping a number ("reserved",
// "committed", "confirmed"; the till's next numbers': "till_reserved", "till_committed",
// "till_confirmed"), so a test can stop the process there.
void setStepSeam(std::function<void(const char* step)> seam);
void step(const char* name);

}  // namespace IssuedNumbersFile
