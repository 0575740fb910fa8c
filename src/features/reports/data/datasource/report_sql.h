#pragma once

#include "features/reports/data/datasource/report_query_helpers.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>

namespace SQLite {
class Database;
class Statement;
}  // namespace SQLite

// Running the reports' statements on the worker and reading their rows strictly: a value of
// the wrong kind throws, which fails the whole fetch with the error's text.
namespace reports::ReportSql {

constexpr int kPageSize = 20;

// All rows of a statement, its arguments bound in order.
QList<QVariantMap> queryRows(SQLite::Database& db, const QString& sql, const QVariantList& args = {});
// The first row, or an empty map when there is none.
QVariantMap queryRow(SQLite::Database& db, const QString& sql, const QVariantList& args = {});
void execute(SQLite::Database& db, const QString& sql, const QVariantList& args = {});
// Whether the statement's first value is true; false when there is no statement.
bool answersYes(SQLite::Database& db, const std::optional<SqlFragment>& statement);

// The arguments of a page: LIMIT pageSize OFFSET (page - 1) * pageSize after the filter's.
QVariantList pageArgs(const SqlFragment& where, std::int64_t page, std::int64_t pageSize = kPageSize);

double numberOrZero(const QVariantMap& row, const QString& key);
// Truncated toward zero.
std::int64_t integerOrZero(const QVariantMap& row, const QString& key);
QString textOrEmpty(const QVariantMap& row, const QString& key);
std::optional<QDateTime> optionalTime(const QVariantMap& row, const QString& key);

}  // namespace reports::ReportSql
