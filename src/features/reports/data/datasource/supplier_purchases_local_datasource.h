#pragma once

#include "features/reports/data/datasource/report_query_helpers.h"
#include "features/reports/data/models/report_filter_state.h"
#include "features/reports/data/models/report_option.h"
#include "features/reports/data/models/supplier_purchases_model.h"

#include <QFuture>

#include <memory>

class DatabaseService;

namespace reports {

// Stock receipts in the period summed per supplier.
class SupplierPurchasesLocalDataSource {
public:
    explicit SupplierPurchasesLocalDataSource(std::shared_ptr<DatabaseService> database);

    QFuture<SupplierPurchasesData> fetch(ReportFilterState filters, int page);
    QFuture<ReportOptions> fetchSupplierOptions();

    static SqlFragment whereClause(const ReportFilterState& filters);
    static SqlFragment summaryStatement(const SqlFragment& where);
    static SqlFragment countStatement(const SqlFragment& where);
    static SqlFragment rowsStatement(const SqlFragment& where, int page);

private:
    std::shared_ptr<DatabaseService> database_;
};

}  // namespace reports
