#pragma once

#include "features/reports/data/datasources/out_of_stock_local_datasource.h"

#include <functional>
#include <memory>
#include <utility>

namespace reports {

// Hands the data source's answers on unchanged; errors pass.
class OutOfStockRepository {
public:
    explicit OutOfStockRepository(std::shared_ptr<OutOfStockLocalDataSource> dataSource) : dataSource_(std::move(dataSource)) {}

    QFuture<OutOfStockData> fetch(ReportFilterState filters, int page) { return dataSource_->fetch(filters, page); }
    // Every row the filters keep, each handed to onRow on the database worker.
    QFuture<void> forEachRow(ReportFilterState filters, std::function<void(const OutOfStockRow&)> onRow) {
        return dataSource_->forEachRow(std::move(filters), std::move(onRow));
    }
    QFuture<ReportOptions> fetchSupplierOptions() { return dataSource_->fetchSupplierOptions(); }

private:
    std::shared_ptr<OutOfStockLocalDataSource> dataSource_;
};

}  // namespace reports
