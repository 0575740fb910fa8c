#include "features/characteristics/data/sql_row.h"

#include <QDateTime>

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <chrono>
#include <stdexcept>

namespace CharacteristicsSql {

QVariantMap rowToMap(SQLite::Statement& query) {
    QVariantMap row;
    const int columns = query.getColumnCount();
    for (int i = 0; i < columns; ++i) {
        const QString name = QString::fromUtf8(query.getColumnName(i));
        const SQLite::Column column = query.getColumn(i);
        switch (column.getType()) {
        case SQLITE_INTEGER:
            row.insert(name, static_cast<qint64>(column.getInt64()));
            break;
        case SQLITE_FLOAT:
            row.insert(name, column.getDouble());
            break;
        case SQLITE_TEXT:
            row.insert(name, QString::fromUtf8(column.getText(), column.getBytes()));
            break;
        case SQLITE_BLOB:
            row.insert(name, QByteArray(static_cast<const char*>(column.getBlob()), column.getBytes()));
            break;
        default:
            row.insert(name, QVariant());
        }
    }
    return row;
}

void bind(SQLite::Statement& query, int index, const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        query.bind(index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        query.bind(index, value.toBool() ? 1 : 0);
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        query.bind(index, static_cast<int64_t>(value.toLongLong()));
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        query.bind(index, value.toDouble());
        break;
    default:
        query.bind(index, value.toString().toStdString());
    }
}

namespace {
bool isInteger(const QVariant& v) {
    const int id = v.typeId();
    return id == QMetaType::LongLong || id == QMetaType::Int || id == QMetaType::UInt ||
           id == QMetaType::ULongLong;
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
