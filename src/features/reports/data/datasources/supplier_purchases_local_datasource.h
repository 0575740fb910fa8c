#pragma once

#include "features/reports/data/datasources/paged_report_datasource.h"
#include "features/reports/data/models/report_option.h"
#include "features/reports/data/models/supplier_purchases_model.h"

#include <QFuture>

#include <memory>

namespace reports {

// Stock receipts in the period summed per supplier.
class SupplierPurchasesLocalDatasource : public PagedReportDatasource<SupplierPurchasesData> {
public:
    explicit SupplierPurchasesLocalDatasource(std::shared_ptr<DatabaseService> database);

    static SqlFragment whereClause(const ReportFilterState& filters);
    // The statements fetch() runs and how their answers read.
    static const Queries& queries();
    QFuture<ReportOptions> fetchSupplierOptions();
};

}  // namespace reports
