#include "features/reports/data/datasource/report_sql.h"

#include "core/utils/sql_row.h"
#include "core/utils/strict_row.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace reports::ReportSql {

namespace {

void bindAll(SQLite::Statement& query, const QVariantList& args) {
    for (int i = 0; i < args.size(); ++i) SqlRow::bind(query, i + 1, args[i]);
}

}  // namespace

void forEachRow(SQLite::Database& db, const QString& sql, const QVariantList& args,
                const std::function<void(const SqlRow::Columns&)>& onRow) {
    SQLite::Statement query(db, sql.toStdString());
    bindAll(query, args);
    const SqlRow::Columns row(query);
    while (query.executeStep()) onRow(row);
}

QVariantMap queryRow(SQLite::Database& db, const QString& sql, const QVariantList& args) {
    SQLite::Statement query(db, sql.toStdString());
    bindAll(query, args);
    if (!query.executeStep()) return {};
    return SqlRow::toMap(query);
}

void execute(SQLite::Database& db, const QString& sql, const QVariantList& args) {
    SQLite::Statement query(db, sql.toStdString());
    bindAll(query, args);
    while (query.executeStep()) {
    }
}

bool answersYes(SQLite::Database& db, const std::optional<SqlFragment>& statement) {
    if (!statement) return false;
    const QVariantMap row = queryRow(db, statement->sql, statement->args);
    return !row.isEmpty() && integerOrZero(row, row.firstKey()) != 0;
}

QVariantList pageArgs(const SqlFragment& where, std::int64_t page, std::int64_t pageSize) {
    QVariantList args = where.args;
    args << QVariant::fromValue<qint64>(pageSize) << QVariant::fromValue<qint64>((page - 1) * pageSize);
    return args;
}

}  // namespace reports::ReportSql
