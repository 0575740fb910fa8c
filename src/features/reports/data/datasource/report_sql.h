#pragma once

#include "core/utils/sql_row.h"
#include "core/utils/strict_row.h"
#include "features/reports/data/datasource/report_query_helpers.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <optional>

class DatabaseService;

namespace SQLite {
class Database;
class Statement;
}  // namespace SQLite

// Running the reports' statements on the worker and reading their rows strictly: a value of
// the wrong kind throws, which fails the whole fetch with the error's text.
namespace reports::ReportSql {

constexpr int kPageSize = 20;

// Every row of a statement, its arguments bound in order, read in place by onRow (no map
// for every row).
void forEachRow(SQLite::Database& db, const QString& sql, const QVariantList& args,
                const std::function<void(const SqlRow::Columns&)>& onRow);
// The first row, or an empty map when there is none.
QVariantMap queryRow(SQLite::Database& db, const QString& sql, const QVariantList& args = {});
void execute(SQLite::Database& db, const QString& sql, const QVariantList& args = {});
// Whether the statement's first value is true; false when there is no statement.
bool answersYes(SQLite::Database& db, const std::optional<SqlFragment>& statement);

// The same through the service's kept statement for each text (inside its run() only): a
// report runs the same few texts at every change of its filters or page, and for a quick
// search preparing them cost about what reading them did.
void forEachRow(DatabaseService& kept, const QString& sql, const QVariantList& args,
                const std::function<void(const SqlRow::Columns&)>& onRow);
QVariantMap queryRow(DatabaseService& kept, const QString& sql, const QVariantList& args = {});
bool answersYes(DatabaseService& kept, const std::optional<SqlFragment>& statement);

// The arguments of a page: LIMIT pageSize OFFSET (page - 1) * pageSize after the filter's.
QVariantList pageArgs(const SqlFragment& where, std::int64_t page, std::int64_t pageSize = kPageSize);
// A page's statement (its arguments ending as pageArgs makes them) with the limit lifted:
// every row, in the page's order.
SqlFragment everyRow(SqlFragment page);

// Readers of a row: a QVariantMap or SqlRow::Columns.
template <typename Row>
double numberOrZero(const Row& row, const QString& key) {
    return StrictRow::optionalNumber(row, key).value_or(0.0);
}

// Truncated toward zero.
template <typename Row>
std::int64_t integerOrZero(const Row& row, const QString& key) {
    const QVariant value = row.value(key);
    if (StrictRow::isInteger(value)) return value.toLongLong();
    return static_cast<std::int64_t>(StrictRow::optionalNumberValue(value, key).value_or(0.0));
}

template <typename Row>
QString textOrEmpty(const Row& row, const QString& key) {
    return StrictRow::optionalText(row, key).value_or(QString());
}

template <typename Row>
std::optional<QDateTime> optionalTime(const Row& row, const QString& key) {
    const QVariant value = row.value(key);
    if (StrictRow::isAbsent(value)) return std::nullopt;
    return StrictRow::requiredTimeValue(value, key);
}

}  // namespace reports::ReportSql
