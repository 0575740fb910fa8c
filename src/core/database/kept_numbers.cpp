#include "core/database/kept_numbers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cstdio>
#include <stdexcept>

namespace KeptNumbers {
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

}  // namespace KeptNumbers
