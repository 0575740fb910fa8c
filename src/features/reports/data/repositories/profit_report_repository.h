#pragma once

#include "features/reports/data/datasources/profit_report_local_datasource.h"

#include <memory>
#include <utility>

namespace reports {

// Hands the data source's answers on unchanged; errors pass.
class ProfitReportRepository {
public:
    explicit ProfitReportRepository(std::shared_ptr<ProfitReportLocalDataSource> dataSource) : dataSource_(std::move(dataSource)) {}

    QFuture<ProfitReportData> fetch(ReportFilterState filters, int page, bool ascending, std::optional<QString> sortKey) { return dataSource_->fetch(filters, page, ascending, sortKey); }

private:
    std::shared_ptr<ProfitReportLocalDataSource> dataSource_;
};

}  // namespace reports
