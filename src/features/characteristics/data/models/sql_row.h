#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>
#include <utility>
#include <vector>

namespace SQLite {
class Statement;
}

// Row plumbing of the characteristics data layer: rows travel as maps from column name to
// value (NULL as an invalid QVariant), writes as ordered (column, value) lists.
namespace CharacteristicsSql {

using ColumnValues = std::vector<std::pair<QString, QVariant>>;

// The current row of an executed statement.
QVariantMap rowToMap(SQLite::Statement& query);

// Binds a QVariant (invalid or null: NULL; bool: 0/1; integers, reals, texts).
void bind(SQLite::Statement& query, int index, const QVariant& value);

// Strict readers: a missing or NULL required value, or a value of another kind, throws
// std::runtime_error naming the key.
QString requiredText(const QVariantMap& row, const char* key);
std::optional<QString> optionalText(const QVariantMap& row, const char* key);
std::optional<qint64> optionalInt(const QVariantMap& row, const char* key);

// Local time as "yyyy-MM-ddTHH:mm:ss.zzz" plus three digits of microseconds when those are
// not zero; no zone designator.
QString nowIso();

}  // namespace CharacteristicsSql
