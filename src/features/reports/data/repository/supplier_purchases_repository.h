/*
 * Relays paged supplier purchase queries and the supplier option list to a shared data source,
 * keeping no results between calls.
 */
#pragma once

#include "features/reports/data/datasource/supplier_purchases_local_datasource.h"

#include <memory>
#include <utility>

namespace reports {

// Hands the data source's answers on unchanged; errors pass.
class SupplierPurchasesRepository {
public:
    explicit SupplierPurchasesRepository(std::shared_ptr<SupplierPurchasesLocalDataSource> dataSource) : dataSource_(std::move(dataSource)) {}

    QFuture<SupplierPurchasesData> fetch(ReportFilterState filters, int page) { return dataSource_->fetch(filters, page); }
    QFuture<ReportOptions> fetchSupplierOptions() { return dataSource_->fetchSupplierOptions(); }

private:
    // Needs a non-null pointer from the constructor; neither method tests it before the call.
    std::shared_ptr<SupplierPurchasesLocalDataSource> dataSource_;
};

}  // namespace reports
