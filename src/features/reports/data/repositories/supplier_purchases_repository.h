#pragma once

#include "features/reports/data/datasources/supplier_purchases_local_datasource.h"

#include <functional>
#include <memory>
#include <utility>

namespace reports {

// Hands the data source's answers on unchanged; errors pass.
class SupplierPurchasesRepository {
public:
    explicit SupplierPurchasesRepository(std::shared_ptr<SupplierPurchasesLocalDataSource> dataSource) : dataSource_(std::move(dataSource)) {}

    QFuture<SupplierPurchasesData> fetch(ReportFilterState filters, int page) { return dataSource_->fetch(filters, page); }
    // Every row the filters keep, each handed to onRow on the database worker.
    QFuture<void> forEachRow(ReportFilterState filters, std::function<void(const SupplierPurchasesRow&)> onRow) {
        return dataSource_->forEachRow(std::move(filters), std::move(onRow));
    }
    QFuture<ReportOptions> fetchSupplierOptions() { return dataSource_->fetchSupplierOptions(); }

private:
    std::shared_ptr<SupplierPurchasesLocalDataSource> dataSource_;
};

}  // namespace reports
