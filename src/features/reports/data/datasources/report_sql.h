#pragma once

#include "core/database/bound_statement.h"
#include "core/utils/sql_row.h"
#include "core/utils/strict_row.h"
#include "features/reports/data/datasources/report_query_helpers.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <optional>

// Running the reports' statements on the worker and reading their rows strictly: a value of
// the wrong kind throws, which fails the whole fetch with the error's text.
//
// Each takes its statement from `on`, as BoundStatement does: the DatabaseService (inside its
// run()) gives the connection's cached statement of the text, for the texts a report runs at
// every change of its filters or page (for a quick search preparing them cost about what
// reading them did); the connection gives a statement of its own.
namespace reports::ReportSql {

constexpr int kPageSize = 20;

void readEach(const BoundStatement& query, const std::function<void(const SqlRow::Columns&)>& onRow);
QVariantMap firstRow(const BoundStatement& query);
void runToEnd(const BoundStatement& query);
bool isYes(const QVariantMap& row);

// Every row of a statement, its arguments bound in order, read in place by onRow (no map
// for every row).
template <typename On>
void forEachRow(On& on, const QString& sql, const QVariantList& args,
                const std::function<void(const SqlRow::Columns&)>& onRow) {
    readEach(BoundStatement(on, sql, args), onRow);
}

// The first row, or an empty map when there is none.
template <typename On>
QVariantMap queryRow(On& on, const QString& sql, const QVariantList& args = {}) {
    return firstRow(BoundStatement(on, sql, args));
}

template <typename On>
void execute(On& on, const QString& sql, const QVariantList& args = {}) {
    runToEnd(BoundStatement(on, sql, args));
}

// Whether the statement's first value is true; false when there is no statement.
template <typename On>
bool answersYes(On& on, const std::optional<SqlFragment>& statement) {
    return statement && isYes(queryRow(on, statement->sql, statement->args));
}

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
