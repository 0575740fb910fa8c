#include "core/utils/strict_row.h"

#include <stdexcept>

namespace StrictRow {

void fail(const QString& key, const char* what) { throw std::runtime_error("\"" + key.toStdString() + "\" " + what); }

bool isAbsent(const QVariant& value) { return !value.isValid() || value.isNull(); }

bool isInteger(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return true;
    default: return false;
    }
}

bool isNumber(const QVariant& value) {
    return isInteger(value) || value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

std::optional<QString> optionalTextValue(const QVariant& value, const QString& key) {
    if (isAbsent(value)) return std::nullopt;
    if (value.typeId() != QMetaType::QString) fail(key, "is not a text");
    return value.toString();
}

std::optional<double> optionalNumberValue(const QVariant& value, const QString& key) {
    if (isAbsent(value)) return std::nullopt;
    if (!isNumber(value)) fail(key, "is not a number");
    return value.toDouble();
}

QDateTime requiredTimeValue(const QVariant& value, const QString& key) {
    return requiredTimeText(optionalTextValue(value, key), key);
}

QDateTime requiredTimeText(std::optional<QString> text, const QString& key) {
    if (!text) fail(key, "is missing");
    if (text->size() > 10 && text->at(10) == QLatin1Char(' ')) (*text)[10] = QLatin1Char('T');
    const QDateTime time = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!time.isValid()) fail(key, "is not an ISO 8601 date and time");
    return time;
}

}  // namespace StrictRow
