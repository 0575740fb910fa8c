#pragma once

#include "features/reports/data/datasource/report_query_helpers.h"
#include "features/reports/data/models/report_filter_state.h"
#include "features/reports/data/models/stock_movement_model.h"

#include <QFuture>

#include <memory>

class DatabaseService;

namespace reports {

// Sale, receipt and adjustment lines as one signed ledger. The filtered ledger is built once
// per fetch into a temporary table inside one transaction and dropped again, also on failure.
class StockMovementLocalDataSource {
public:
    explicit StockMovementLocalDataSource(std::shared_ptr<DatabaseService> database);

    QFuture<StockMovementData> fetch(ReportFilterState filters, int page);

    static SqlFragment whereClause(const ReportFilterState& filters);
    static SqlFragment materializeStatement(const SqlFragment& where);
    static QString dropStatement();
    static QString summaryStatement();
    static QString trendStatement();
    static QString countStatement();
    static SqlFragment rowsStatement(int page);

private:
    std::shared_ptr<DatabaseService> database_;
};

}  // namespace reports
