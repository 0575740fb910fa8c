#pragma once

#include "core/database/database_service.h"
#include "features/reports/data/datasources/report_query_helpers.h"
#include "features/reports/data/datasources/report_sql.h"
#include "features/reports/data/models/report_filter_state.h"

#include <QFuture>
#include <QVariantMap>

#include <SQLiteCpp/Database.h>

#include <functional>
#include <memory>
#include <utility>

namespace reports {

// A report read as three statements over one filter clause, in one call on the database
// worker: its summary row, its number of rows ("total") and one page of rows. A report
// whose summary already counts its rows gives no count statement: the summary row's
// "total" is read instead of counting them twice.
template <typename Data>
class PagedReportDatasource {
public:
    using Summary = decltype(Data::summary);
    using Row = typename decltype(Data::rows)::value_type;

    // A report's statements and how their answers read.
    struct Queries {
        // indexed: the file's search indexes may be read.
        SqlFragment (*where)(const ReportFilterState& filters, bool indexed);
        SqlFragment (*summary)(const SqlFragment& where);
        SqlFragment (*count)(const SqlFragment& where);  // nullptr: the summary's "total"
        SqlFragment (*rows)(const SqlFragment& where, int page);
        Summary (*readSummary)(const QVariantMap& row);
        Row (*readRow)(const SqlRow::Columns& row);
    };

    QFuture<Data> fetch(ReportFilterState filters, int page) {
        return database_->run(
            [service = database_.get(), queries = queries_, filters = std::move(filters), page](SQLite::Database&) {
                const SqlFragment where = queries.where(filters, service->keptTotalsUsable());
                Data data;
                const SqlFragment summary = queries.summary(where);
                const QVariantMap summaryRow = ReportSql::queryRow(*service, summary.sql, summary.args);
                data.summary = queries.readSummary(summaryRow);
                if (queries.count) {
                    const SqlFragment count = queries.count(where);
                    data.total = ReportSql::integerOrZero(ReportSql::queryRow(*service, count.sql, count.args),
                                                          QStringLiteral("total"));
                } else {
                    data.total = ReportSql::integerOrZero(summaryRow, QStringLiteral("total"));
                }
                const SqlFragment rows = queries.rows(where, page);
                ReportSql::forEachRow(*service, rows.sql, rows.args,
                                      [&](const SqlRow::Columns& row) { data.rows.append(queries.readRow(row)); });
                return data;
            });
    }

    // Every row the filters keep, in the page's order, each handed to onRow on the database
    // worker as it is read (an export writes it on, so the rows are never held at once).
    QFuture<void> forEachRow(ReportFilterState filters, std::function<void(const Row&)> onRow) {
        return database_->run([service = database_.get(), queries = queries_, filters = std::move(filters),
                               onRow = std::move(onRow)](SQLite::Database&) {
            const SqlFragment where = queries.where(filters, service->keptTotalsUsable());
            const SqlFragment rows = ReportSql::everyRow(queries.rows(where, 1));
            ReportSql::forEachRow(*service, rows.sql, rows.args,
                                  [&](const SqlRow::Columns& row) { onRow(queries.readRow(row)); });
        });
    }

protected:
    PagedReportDatasource(std::shared_ptr<DatabaseService> database, Queries queries)
        : database_(std::move(database)), queries_(queries) {}

    std::shared_ptr<DatabaseService> database_;

private:
    Queries queries_;
};

}  // namespace reports
