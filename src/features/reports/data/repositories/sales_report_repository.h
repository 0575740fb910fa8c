#pragma once

#include "features/reports/data/datasources/sales_report_local_datasource.h"

#include <memory>
#include <utility>

namespace reports {

// Hands the data source's answers on unchanged; errors pass.
class SalesReportRepository {
public:
    explicit SalesReportRepository(std::shared_ptr<SalesReportLocalDataSource> dataSource) : dataSource_(std::move(dataSource)) {}

    QFuture<SalesReportData> fetch(ReportFilterState filters, int page, bool ascending, std::optional<QString> sortKey) { return dataSource_->fetch(filters, page, ascending, sortKey); }
    QFuture<SalesReportRows> fetchRows(ReportFilterState filters, int page, bool ascending, std::optional<QString> sortKey) { return dataSource_->fetchRows(filters, page, ascending, sortKey); }
    QFuture<QList<SalesReportRow>> fetchAllRows(ReportFilterState filters, bool ascending, std::optional<QString> sortKey) { return dataSource_->fetchAllRows(filters, ascending, sortKey); }

private:
    std::shared_ptr<SalesReportLocalDataSource> dataSource_;
};

}  // namespace reports
