#include "features/reports/data/datasources/report_sql.h"

#include "core/utils/sql_row.h"
#include "core/utils/strict_row.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <stdexcept>

namespace reports::ReportSql {

void readEach(const BoundStatement& query, const std::function<void(const SqlRow::Columns&)>& onRow) {
    const SqlRow::Columns row(*query);
    while (query->executeStep()) onRow(row);
}

QVariantMap firstRow(const BoundStatement& query) {
    if (!query->executeStep()) return {};
    return SqlRow::toMap(*query);
}

void runToEnd(const BoundStatement& query) {
    while (query->executeStep()) {
    }
}

bool isYes(const QVariantMap& row) { return !row.isEmpty() && integerOrZero(row, row.firstKey()) != 0; }

QVariantList pageArgs(const SqlFragment& where, std::int64_t page, std::int64_t pageSize) {
    QVariantList args = where.args;
    args << QVariant::fromValue<qint64>(pageSize) << QVariant::fromValue<qint64>((page - 1) * pageSize);
    return args;
}

SqlFragment everyRow(SqlFragment page) {
    const qsizetype n = page.args.size();
    if (n < 2) throw std::logic_error("A page's statement ends with its LIMIT and OFFSET.");
    // A negative LIMIT is none.
    page.args[n - 2] = QVariant::fromValue<qint64>(-1);
    page.args[n - 1] = QVariant::fromValue<qint64>(0);
    return page;
}

}  // namespace reports::ReportSql
