#include "core/utils/sql_row.h"

#include <QByteArray>

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

namespace SqlRow {

QVariantMap toMap(SQLite::Statement& query) {
    QVariantMap row;
    const int columns = query.getColumnCount();
    for (int i = 0; i < columns; ++i) {
        const QString name = QString::fromUtf8(query.getColumnName(i));
        const SQLite::Column column = query.getColumn(i);
        switch (column.getType()) {
        case SQLITE_INTEGER: row.insert(name, static_cast<qint64>(column.getInt64())); break;
        case SQLITE_FLOAT: row.insert(name, column.getDouble()); break;
        case SQLITE_TEXT: row.insert(name, QString::fromUtf8(column.getText(), column.getBytes())); break;
        case SQLITE_BLOB:
            row.insert(name, QByteArray(static_cast<const char*>(column.getBlob()), column.getBytes()));
            break;
        default: row.insert(name, QVariant());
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
