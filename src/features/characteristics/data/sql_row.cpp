/*
 * Reads typed values out of a result row that has been turned into a name-to-value map, and
 * formats the current time as text. Conversion and binding are handed to the shared SqlRow
 * helpers. The readers check the stored type instead of letting QVariant convert, so a number in a
 * text column raises an error naming the column.
 */
#include "features/characteristics/data/sql_row.h"

#include "core/utils/sql_row.h"

#include <QDateTime>

#include <chrono>
#include <stdexcept>

namespace CharacteristicsSql {

QVariantMap rowToMap(SQLite::Statement& query) { return SqlRow::toMap(query); }

void bind(SQLite::Statement& query, int index, const QVariant& value) { SqlRow::bind(query, index, value); }

namespace {
// Doubles, booleans and numeric strings are refused, although QVariant could convert them.
bool isInteger(const QVariant& v) {
    const int id = v.typeId();
    return id == QMetaType::LongLong || id == QMetaType::Int || id == QMetaType::UInt ||
           id == QMetaType::ULongLong;
}

std::runtime_error typeError(const char* key, const char* expected) {
    return std::runtime_error(std::string("Column \"") + key + "\" is not " + expected);
}
}  // namespace

// A missing column yields an invalid QVariant, whose type is not QString, so it throws just like a
// value of the wrong type.
QString requiredText(const QVariantMap& row, const char* key) {
    const QVariant v = row.value(QString::fromLatin1(key));
    if (v.typeId() != QMetaType::QString) throw typeError(key, "a text");
    return v.toString();
}

std::optional<QString> optionalText(const QVariantMap& row, const char* key) {
    const QVariant v = row.value(QString::fromLatin1(key));
    // A column absent from the row reads the same as NULL, so a misspelt key gives nullopt and no
    // error.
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

// Local time without an offset. The last three microsecond digits are appended only when they are
// not zero: 123007 microseconds into a second gives ".123007", while 123000 gives ".123", so the
// text length varies.
QString nowIso() {
    using namespace std::chrono;
    const auto micros = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(micros / 1000);
    QString text = local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    const int microPart = static_cast<int>(micros % 1000);
    if (microPart != 0) text += QStringLiteral("%1").arg(microPart, 3, 10, QLatin1Char('0'));
    return text;
}

}  // namespace CharacteristicsSql
