/*
 * Forwards low-stock queries and the supplier option list to a shared data source, adding no
 * paging, caching or threading of its own.
 */
#pragma once

#include "features/reports/data/datasource/low_stock_local_datasource.h"

#include <memory>
#include <utility>

namespace reports {

// Hands the data source's answers on unchanged; errors pass.
class LowStockRepository {
public:
    // dataSource must be non-null: both methods dereference it as it is.
    explicit LowStockRepository(std::shared_ptr<LowStockLocalDataSource> dataSource) : dataSource_(std::move(dataSource)) {}

    QFuture<LowStockData> fetch(ReportFilterState filters, int page) { return dataSource_->fetch(filters, page); }
    QFuture<ReportOptions> fetchSupplierOptions() { return dataSource_->fetchSupplierOptions(); }

private:
    std::shared_ptr<LowStockLocalDataSource> dataSource_;
};

}  // namespace reports
