#include "core/database/issued_numbers_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <SQLiteCpp/Statement.h>

#include <cstdio>
#include <iterator>
#include <map>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace IssuedNumbersFile {
namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QJsonObject readAll(const QString& file) {
    if (file.isEmpty()) return {};
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(in.readAll()).object();
}

// What the file holds for the owner: nothing when it names another one.
QJsonObject readOwned(const QString& file, const std::optional<Owner>& owner) {
    QJsonObject all = readAll(file);
    if (owner && all.value(owner->key).toString() != owner->id) return {};
    return all;
}

qint64 numberAt(const QJsonObject& object, const QStringList& key) {
    QJsonValue value = object;
    for (const QString& name : key) value = value.toObject().value(name);
    return qint64(value.toDouble(0));
}

QJsonObject withNumber(QJsonObject object, const QStringList& key, int depth, qint64 number) {
    const QString& name = key[depth];
    if (depth + 1 == key.size())
        object.insert(name, double(number));
    else
        object.insert(name, withNumber(object.value(name).toObject(), key, depth + 1, number));
    return object;
}

void write(const QString& file, const QJsonObject& object, const char* failure, Write how) {
    const QByteArray text = QJsonDocument(object).toJson(QJsonDocument::Compact);
    if (how == Write::renamed) {
        // Written whole beside it and renamed over it, without waiting for the disk.
        const QString temporary = file + QStringLiteral(".new");
        QFile out(temporary);
        const bool written = out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.setPermissions(kOwnerOnly) &&
                             out.write(text) == text.size() && out.flush();
        out.close();
        if (!written ||
            std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(file).constData()) != 0) {
            QFile::remove(temporary);
            throw std::runtime_error(failure);
        }
        return;
    }
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) throw std::runtime_error(failure);
    out.setPermissions(kOwnerOnly);
    if (out.write(text) < 0 || !out.commit()) throw std::runtime_error(failure);
    QFile::setPermissions(file, kOwnerOnly);
}

struct Reservation {
    QString file;
    QStringList key;
    qint64 number = 0;
    std::function<bool(SQLite::Database&)> written;
};

std::mutex reservationsMutex;
// By connection: each connection is used by one thread at a time.
std::map<sqlite3*, std::vector<Reservation>> reservations;

std::mutex seamMutex;
std::function<void(const char*)> stepSeam;

}  // namespace

QString beside(SQLite::Database& db, const QString& name) {
    const QString file = QString::fromStdString(db.getFilename());
    if (file.isEmpty()) return {};
    return QFileInfo(file).absoluteDir().filePath(name);
}

qint64 read(const QString& file, const QStringList& key) { return numberAt(readAll(file), key); }

QList<qint64> read(const QString& file, const QList<QStringList>& keys, const std::optional<Owner>& owner) {
    const QJsonObject held = readOwned(file, owner);
    QList<qint64> numbers;
    for (const QStringList& key : keys) numbers << numberAt(held, key);
    return numbers;
}

std::optional<QList<qint64>> readHeld(const QString& file, const QList<QStringList>& keys, const Owner& owner) {
    const QJsonObject all = readAll(file);
    if (owner.id.isEmpty() || all.value(owner.key).toString() != owner.id) return std::nullopt;
    QList<qint64> numbers;
    for (const QStringList& key : keys) numbers << numberAt(all, key);
    return numbers;
}

void raise(const QString& file, const QStringList& key, qint64 number, const char* failure) {
    raise(file, {{key, number}}, failure, std::nullopt);
}

void raise(const QString& file, const QList<std::pair<QStringList, qint64>>& numbers, const char* failure,
           const std::optional<Owner>& owner, Write how) {
    if (file.isEmpty()) return;
    const QJsonObject held = readOwned(file, owner);
    QJsonObject kept = held;
    if (owner) kept.insert(owner->key, owner->id);
    for (const auto& [key, number] : numbers)
        if (!key.isEmpty() && numberAt(kept, key) < number) kept = withNumber(kept, key, 0, number);
    if (kept != held) write(file, kept, failure, how);
}

void raiseAndForget(const QString& file, const QList<std::pair<QStringList, qint64>>& numbers, const QString& forget,
                    const char* failure, const std::optional<Owner>& owner, Write how) {
    if (file.isEmpty()) return;
    const QJsonObject held = readOwned(file, owner);
    QJsonObject kept = held;
    if (owner) kept.insert(owner->key, owner->id);
    kept.remove(forget);
    for (const auto& [key, number] : numbers)
        if (!key.isEmpty() && numberAt(kept, key) < number) kept = withNumber(kept, key, 0, number);
    if (kept != held) write(file, kept, failure, how);
}

QJsonObject entry(const QString& file, const QString& name) { return readAll(file).value(name).toObject(); }

void putEntry(const QString& file, const QString& name, const QJsonObject& value, const char* failure) {
    if (file.isEmpty()) return;
    const QJsonObject held = readAll(file);
    QJsonObject kept = held;
    if (value.isEmpty())
        kept.remove(name);
    else
        kept.insert(name, value);
    if (kept != held) write(file, kept, failure, Write::synced);
}

QString tillNextNumbersPath(const std::string& databasePath) {
    if (databasePath.empty() || databasePath == ":memory:") return {};
    return QString::fromStdString(databasePath + ".till-counters");
}

bool olderThanTillNextNumbers(SQLite::Database& db) {
    const QString file = tillNextNumbersPath(db.getFilename());
    if (file.isEmpty()) return false;
    // In the order of the till table's columns read below.
    static const char* const series[] = {"event", "sale", "refund", "receipt", "adjustment", "purchase_order"};
    try {
        SQLite::Statement till(db,
                               "SELECT till_id, next_event_seq, next_sale_number, next_refund_number, "
                               "next_receipt_number, next_adjustment_number, next_order_number FROM till WHERE id = 1");
        if (!till.executeStep()) return false;
        QList<QStringList> keys;
        for (const char* key : series) keys << QStringList{QLatin1String(key)};
        const auto kept =
            readHeld(file, keys, {QStringLiteral("till_id"), QString::fromStdString(till.getColumn(0).getString())});
        if (!kept) return false;
        for (int i = 0; i < int(std::size(series)); ++i)
            if (till.getColumn(i + 1).getInt64() < (*kept)[i]) return true;
    } catch (const std::exception&) {
        // a file without the till's table
    }
    return false;
}

void put(const QString& file, const QList<std::pair<QStringList, qint64>>& numbers, const char* failure) {
    if (file.isEmpty()) return;
    const QJsonObject held = readAll(file);
    QJsonObject kept = held;
    for (const auto& [key, number] : numbers)
        if (!key.isEmpty() && numberAt(kept, key) != number) kept = withNumber(kept, key, 0, number);
    if (kept != held) write(file, kept, failure, Write::synced);
}

QStringList reservedKey(const QStringList& key) {
    QStringList reserved = key;
    if (!reserved.isEmpty()) reserved.last() += QStringLiteral("_reserved");
    return reserved;
}

void reserve(SQLite::Database& db, const QString& file, const QStringList& key, qint64 number, const char* failure,
             std::function<bool(SQLite::Database&)> written, Write how) {
    if (file.isEmpty()) return;
    raise(file, {{reservedKey(key), number}}, failure, std::nullopt, how);
    {
        const std::lock_guard lock(reservationsMutex);
        // The latest number of a key stands for the ones before it in its transaction, and
        // replaces those of a transaction that rolled back.
        std::vector<Reservation>& held = reservations[db.getHandle()];
        std::erase_if(held, [&](const Reservation& r) { return r.file == file && r.key == key; });
        held.push_back({file, key, number, std::move(written)});
    }
    step("reserved");
}

void confirm(SQLite::Database& db) {
    std::vector<Reservation> held;
    {
        const std::lock_guard lock(reservationsMutex);
        const auto found = reservations.find(db.getHandle());
        if (found == reservations.end()) return;
        held = std::move(found->second);
        reservations.erase(found);
    }
    step("committed");
    for (const Reservation& reservation : held) {
        try {
            if (reservation.written(db))
                raise(reservation.file, {{reservation.key, reservation.number}}, "", std::nullopt, Write::renamed);
        } catch (const std::exception&) {
            // The document is committed; the next open finds it issued in the file.
        }
    }
    step("confirmed");
}

void setStepSeam(std::function<void(const char* step)> seam) {
    const std::lock_guard lock(seamMutex);
    stepSeam = std::move(seam);
}

void step(const char* name) {
    std::function<void(const char*)> seam;
    {
        const std::lock_guard lock(seamMutex);
        seam = stepSeam;
    }
    if (seam) seam(name);
}

}  // namespace IssuedNumbersFile
