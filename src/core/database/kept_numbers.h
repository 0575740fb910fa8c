#pragma once

#include <SQLiteCpp/Database.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// The highest numbers a shop's file has handed out (or the next ones), kept in a small JSON
// file beside it and written before the transaction that uses them commits: a restored older
// copy of the file is behind them, so no number is ever handed out twice. The file is
// readable by its owner alone.
namespace KeptNumbers {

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

}  // namespace KeptNumbers
