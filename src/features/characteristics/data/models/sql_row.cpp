#include "features/characteristics/data/models/sql_row.h"

#include "core/utils/sql_row.h"
#include "core/utils/stored_time.h"

#include <QDateTime>

#include <chrono>
#include <stdexcept>

namespace CharacteristicsSql {

QVariantMap rowToMap(SQLite::Statement& query) { return SqlRow::toMap(query); }

void bind(SQLite::Statement& query, int index, const QVariant& value) { SqlRow::bind(query, index, value); }

namespace {
bool isInteger(const QVariant& v) {
    const int id = v.typeId();
    return id == QMetaType::LongLong || id == QMetaType::Int || id == QMetaType::UInt || id == QMetaType::ULongLong;
}

std::runtime_error typeError(const char* key, const char* expected) {
    return std::runtime_error(std::string("Column \"") + key + "\" is not " + expected);
}
}  // namespace

QString requiredText(const QVariantMap& row, const char* key) {
    const QVariant v = row.value(QString::fromLatin1(key));
    if (v.typeId() != QMetaType::QString) throw typeError(key, "a text");
    return v.toString();
}

std::optional<QString> optionalText(const QVariantMap& row, const char* key) {
    const QVariant v = row.value(QString::fromLatin1(key));
    if (!v.isValid() || v.isNull()) return std::nullopt;
    if (v.typeId() != QMetaType::QString) throw typeError(key, "a text");
    return v.toString();
}

std::optional<qint64> optionalInt(const QVariantMap& row, const char* key) {
    const QVariant v = row.value(QString::fromLatin1(key));
    if (!v.isValid() || v.isNull()) return std::nullopt;
    if (!isInteger(v)) throw typeError(key, "an integer");
    return v.toLongLong();
}

QString nowIso() { return localTimeNow(QLatin1Char('T')); }

}  // namespace CharacteristicsSql
