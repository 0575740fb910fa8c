#pragma once

#include "features/reports/data/datasources/paged_report_datasource.h"
#include "features/reports/data/models/low_stock_model.h"
#include "features/reports/data/models/report_option.h"

#include <QFuture>

#include <memory>

namespace reports {

// Products at or below their minimum (in stock) or sold beyond their stock, with their latest supplier.
class LowStockLocalDatasource : public PagedReportDatasource<LowStockData> {
public:
    explicit LowStockLocalDatasource(std::shared_ptr<DatabaseService> database);

    static SqlFragment whereClause(const ReportFilterState& filters, bool indexed = true);
    // The statements fetch() runs and how their answers read.
    static const Queries& queries();

    // (supplier id, company name) of every supplier, by company name.
    QFuture<ReportOptions> fetchSupplierOptions();
};

// The supplier options every report with a supplier filter offers.
QFuture<ReportOptions> fetchSupplierOptionsFrom(DatabaseService& database);

}  // namespace reports
