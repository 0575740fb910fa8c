#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace SQLite {
class Statement;
}

// Rows as maps from column name to value (NULL as an invalid QVariant), for the strict
// record readers of the data layers.
namespace SqlRow {

// The current row of an executed statement.
QVariantMap toMap(SQLite::Statement& query);

// The current row of a statement read in place, column by column, answering value(name)
// as toMap's map would: for statements that read many rows, whose every row would
// otherwise build and drop a map. Its names are those of the statement it was made on.
class Columns {
public:
    explicit Columns(SQLite::Statement& query);

    // The column's value in the current row; invalid when the statement has no such column.
    QVariant value(const QString& name) const;

private:
    SQLite::Statement& query_;
    QHash<QString, int> indexes_;
};

// Binds a QVariant: invalid or null as NULL, bool as 0/1, integers, reals, else text.
void bind(SQLite::Statement& query, int index, const QVariant& value);

}  // namespace SqlRow
