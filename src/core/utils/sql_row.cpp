#include "core/utils/sql_row.h"

#include "core/utils/strict_row.h"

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

Columns::Columns(SQLite::Statement& query) : query_(query) {}

QVariant Columns::value(const QString& name) const {
    if (!indexed_) {
        // Made at the first name asked: a reader that finds its columns once never needs it.
        const int columns = query_.getColumnCount();
        indexes_.reserve(columns);
        // As in toMap's map, a name given twice reads its last column.
        for (int i = 0; i < columns; ++i) indexes_.insert(QString::fromUtf8(query_.getColumnName(i)), i);
        indexed_ = true;
    }
    const auto found = indexes_.constFind(name);
    return found == indexes_.cend() ? QVariant() : valueAt(query_, *found);
}

QVariant Columns::value(const Column& column) const {
    return column.index < 0 ? QVariant() : valueAt(query_, column.index);
}

Column Columns::column(const QString& name) const {
    // The last of two alike, as value(name) reads.
    for (int i = query_.getColumnCount() - 1; i >= 0; --i)
        if (QAnyStringView::equal(name, QUtf8StringView(query_.getColumnName(i)))) return Column{i, name};
    return Column{-1, name};
}

std::optional<QString> Columns::optionalText(const Column& column) const {
    if (column.index < 0) return std::nullopt;
    const SQLite::Column value = query_.getColumn(column.index);
    switch (value.getType()) {
    case SQLITE_NULL: return std::nullopt;
    case SQLITE_TEXT: {
        const char* text = value.getText();  // before its length, as SQLite asks
        return QString::fromUtf8(text, value.getBytes());
    }
    default: StrictRow::fail(column.name, "is not a text");
    }
}

std::optional<double> Columns::optionalNumber(const Column& column) const {
    if (column.index < 0) return std::nullopt;
    const SQLite::Column value = query_.getColumn(column.index);
    switch (value.getType()) {
    case SQLITE_NULL: return std::nullopt;
    case SQLITE_INTEGER: return static_cast<double>(value.getInt64());
    case SQLITE_FLOAT: return value.getDouble();
    default: StrictRow::fail(column.name, "is not a number");
    }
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

namespace StrictRow {

QString requiredText(const SqlRow::Columns& row, const SqlRow::Column& column) {
    auto text = row.optionalText(column);
    if (!text) fail(column.name, "is missing");
    return *std::move(text);
}

double requiredNumber(const SqlRow::Columns& row, const SqlRow::Column& column) {
    const auto number = row.optionalNumber(column);
    if (!number) fail(column.name, "is missing");
    return *number;
}

QDateTime requiredTime(const SqlRow::Columns& row, const SqlRow::Column& column) {
    return requiredTimeText(row.optionalText(column), column.name);
}

}  // namespace StrictRow
