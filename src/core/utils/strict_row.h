#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

// Strict readers of one row given as a map: a missing required key or a value of the
// wrong kind throws std::runtime_error naming the key, so the caller can refuse the row.
namespace StrictRow {
[[noreturn]] void fail(const QString& key, const char* what);
bool isAbsent(const QVariant& value);
bool isInteger(const QVariant& value);
bool isNumber(const QVariant& value);

std::optional<QString> optionalText(const QVariantMap& row, const QString& key);
QString requiredText(const QVariantMap& row, const QString& key);
std::optional<double> optionalNumber(const QVariantMap& row, const QString& key);
double requiredNumber(const QVariantMap& row, const QString& key);
// Local date and time text ("2026-12-14 13:40:15" or ISO 8601, with or without milliseconds).
QDateTime requiredTime(const QVariantMap& row, const QString& key);
}  // namespace StrictRow
