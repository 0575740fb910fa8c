#pragma once

#include "features/reports/data/datasource/report_query_helpers.h"
#include "features/reports/data/models/low_stock_model.h"
#include "features/reports/data/models/report_filter_state.h"
#include "features/reports/data/models/report_option.h"

#include <QFuture>

#include <memory>

class DatabaseService;

namespace reports {

// Products in stock but at or below their minimum, with their latest supplier.
class LowStockLocalDataSource {
public:
    explicit LowStockLocalDataSource(std::shared_ptr<DatabaseService> database);

    QFuture<LowStockData> fetch(ReportFilterState filters, int page);
    // (supplier id, company name) of every supplier, by company name.
    QFuture<ReportOptions> fetchSupplierOptions();

    static SqlFragment whereClause(const ReportFilterState& filters);
    static SqlFragment summaryStatement(const SqlFragment& where);
    static SqlFragment countStatement(const SqlFragment& where);
    static SqlFragment rowsStatement(const SqlFragment& where, int page);

private:
    std::shared_ptr<DatabaseService> database_;
};

// The supplier options every report with a supplier filter offers.
QFuture<ReportOptions> fetchSupplierOptionsFrom(DatabaseService& database);

}  // namespace reports
