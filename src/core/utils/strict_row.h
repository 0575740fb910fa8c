#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

// Strict readers of one row: a missing required key or a value of the wrong kind throws
// std::runtime_error naming the key, so the caller can refuse the row. A row is a
// QVariantMap or anything else that answers value(key) as one does (SqlRow::Columns).
namespace StrictRow {
[[noreturn]] void fail(const QString& key, const char* what);
bool isAbsent(const QVariant& value);
bool isInteger(const QVariant& value);
bool isNumber(const QVariant& value);

// The checks on one value, read under `key`.
std::optional<QString> optionalTextValue(const QVariant& value, const QString& key);
std::optional<double> optionalNumberValue(const QVariant& value, const QString& key);
QDateTime requiredTimeValue(const QVariant& value, const QString& key);
QDateTime requiredTimeText(std::optional<QString> text, const QString& key);

template <typename Row>
std::optional<QString> optionalText(const Row& row, const QString& key) {
    return optionalTextValue(row.value(key), key);
}

template <typename Row>
QString requiredText(const Row& row, const QString& key) {
    auto text = optionalText(row, key);
    if (!text) fail(key, "is missing");
    return *std::move(text);
}

template <typename Row>
std::optional<double> optionalNumber(const Row& row, const QString& key) {
    return optionalNumberValue(row.value(key), key);
}

template <typename Row>
double requiredNumber(const Row& row, const QString& key) {
    const auto number = optionalNumber(row, key);
    if (!number) fail(key, "is missing");
    return *number;
}

// Local date and time text ("2026-12-14 13:40:15" or ISO 8601, with or without milliseconds).
template <typename Row>
QDateTime requiredTime(const Row& row, const QString& key) {
    return requiredTimeValue(row.value(key), key);
}
}  // namespace StrictRow
