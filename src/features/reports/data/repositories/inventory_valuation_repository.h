#pragma once

#include "features/reports/data/datasources/inventory_valuation_local_datasource.h"

#include <functional>
#include <memory>
#include <utility>

namespace reports {

// Hands the data source's answers on unchanged; errors pass.
class InventoryValuationRepository {
public:
    explicit InventoryValuationRepository(std::shared_ptr<InventoryValuationLocalDataSource> dataSource) : dataSource_(std::move(dataSource)) {}

    QFuture<InventoryValuationData> fetch(ReportFilterState filters, int page, bool ascending, std::optional<QString> sortKey) { return dataSource_->fetch(filters, page, ascending, sortKey); }
    QFuture<ReportOptions> fetchCategoryOptions() { return dataSource_->fetchCategoryOptions(); }
    // Every row the filters keep in the sort order, each handed to onRow on the database worker.
    QFuture<void> forEachRow(ReportFilterState filters, bool ascending, std::optional<QString> sortKey,
                             std::function<void(const InventoryValuationRow&)> onRow) {
        return dataSource_->forEachRow(std::move(filters), ascending, std::move(sortKey), std::move(onRow));
    }

private:
    std::shared_ptr<InventoryValuationLocalDataSource> dataSource_;
};

}  // namespace reports
