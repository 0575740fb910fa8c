/*
 * Passes inventory valuation requests straight to a shared data source; page, sort direction and
 * optional sort key go through unchecked, and the caller waits on the data source's own future.
 */
#pragma once

#include "features/reports/data/datasource/inventory_valuation_local_datasource.h"

#include <memory>
#include <utility>

namespace reports {

// Hands the data source's answers on unchanged; errors pass.
class InventoryValuationRepository {
public:
    explicit InventoryValuationRepository(std::shared_ptr<InventoryValuationLocalDataSource> dataSource) : dataSource_(std::move(dataSource)) {}

    QFuture<InventoryValuationData> fetch(ReportFilterState filters, int page, bool ascending, std::optional<QString> sortKey) { return dataSource_->fetch(filters, page, ascending, sortKey); }
    QFuture<ReportOptions> fetchCategoryOptions() { return dataSource_->fetchCategoryOptions(); }

private:
    // Must not be null, since both calls dereference it directly.
    std::shared_ptr<InventoryValuationLocalDataSource> dataSource_;
};

}  // namespace reports
