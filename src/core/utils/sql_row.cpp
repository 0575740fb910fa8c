#include "core/utils/sql_row.h"

#include <QByteArray>

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

namespace SqlRow {

namespace {

QVariant valueAt(SQLite::Statement& query, int index) {
    const SQLite::Column column = query.getColumn(index);
    switch (column.getType()) {
    case SQLITE_INTEGER: return static_cast<qint64>(column.getInt64());
    case SQLITE_FLOAT: return column.getDouble();
    case SQLITE_TEXT: return QString::fromUtf8(column.getText(), column.getBytes());
    case SQLITE_BLOB: return QByteArray(static_cast<const char*>(column.getBlob()), column.getBytes());
    default: return {};
    }
}

}  // namespace

QVariantMap toMap(SQLite::Statement& query) {
    QVariantMap row;
    const int columns = query.getColumnCount();
    for (int i = 0; i < columns; ++i) row.insert(QString::fromUtf8(query.getColumnName(i)), valueAt(query, i));
    return row;
}

Columns::Columns(SQLite::Statement& query) : query_(query) {
    const int columns = query.getColumnCount();
    indexes_.reserve(columns);
    // As in toMap's map, a name given twice reads its last column.
    for (int i = 0; i < columns; ++i) indexes_.insert(QString::fromUtf8(query.getColumnName(i)), i);
}

QVariant Columns::value(const QString& name) const {
    const auto found = indexes_.constFind(name);
    return found == indexes_.cend() ? QVariant() : valueAt(query_, *found);
}

void bind(SQLite::Statement& query, int index, const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        query.bind(index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool: query.bind(index, value.toBool() ? 1 : 0); break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: query.bind(index, static_cast<int64_t>(value.toLongLong())); break;
    case QMetaType::Double:
    case QMetaType::Float: query.bind(index, value.toDouble()); break;
    default: query.bind(index, value.toString().toStdString());
    }
}

}  // namespace SqlRow
