#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <iterator>
#include <optional>
#include <vector>

namespace SQLite {
class Statement;
}

// Rows as maps from column name to value (NULL as an invalid QVariant), for the strict
// record readers of the data layers.
namespace SqlRow {

// The current row of an executed statement.
QVariantMap toMap(SQLite::Statement& query);

// A statement's column found once by its name (index -1: the statement has none), so that
// a reader of many rows reads it by position instead of looking the name up at every row.
struct Column {
    int index = -1;
    QString name;
};

// The current row of a statement read in place, column by column, answering value(name)
// as toMap's map would: for statements that read many rows, whose every row would
// otherwise build and drop a map. Its names are those of the statement it was made on.
class Columns {
public:
    explicit Columns(SQLite::Statement& query);

    // The column's value in the current row; invalid when the statement has no such column.
    QVariant value(const QString& name) const;
    QVariant value(const Column& column) const;

    // The column of that name (of two alike, the last, as value(name) reads).
    Column column(const QString& name) const;
    template <typename Names>
    std::vector<Column> columns(const Names& names) const {
        std::vector<Column> found;
        found.reserve(std::size(names));
        for (const QString& name : names) found.push_back(column(name));
        return found;
    }

    // Read as StrictRow reads value(name), without a variant in between: none for NULL or
    // a missing column; a value of another kind throws naming the column.
    std::optional<QString> optionalText(const Column& column) const;
    std::optional<double> optionalNumber(const Column& column) const;

private:
    SQLite::Statement& query_;
    mutable QHash<QString, int> indexes_;
    mutable bool indexed_ = false;
};

// Binds a QVariant: invalid or null as NULL, bool as 0/1, integers, reals, else text.
void bind(SQLite::Statement& query, int index, const QVariant& value);

}  // namespace SqlRow

// StrictRow's readers of a column found once (SqlRow::Column), beside those of a name.
namespace StrictRow {
inline std::optional<QString> optionalText(const SqlRow::Columns& row, const SqlRow::Column& column) {
    return row.optionalText(column);
}
QString requiredText(const SqlRow::Columns& row, const SqlRow::Column& column);
inline std::optional<double> optionalNumber(const SqlRow::Columns& row, const SqlRow::Column& column) {
    return row.optionalNumber(column);
}
double requiredNumber(const SqlRow::Columns& row, const SqlRow::Column& column);
QDateTime requiredTime(const SqlRow::Columns& row, const SqlRow::Column& column);
}  // namespace StrictRow
