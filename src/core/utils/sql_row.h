#pragma once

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

// Binds a QVariant: invalid or null as NULL, bool as 0/1, integers, reals, else text.
void bind(SQLite::Statement& query, int index, const QVariant& value);

}  // namespace SqlRow
