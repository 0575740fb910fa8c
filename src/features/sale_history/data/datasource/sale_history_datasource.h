#pragma once

#include "core/networking/api_result.h"
#include "features/sale_history/data/models/sale_model.h"
#include "features/sale_history/data/models/sales_page_query.h"

#include <QFuture>
#include <QList>
#include <QStringList>
#include <QVariantList>

#include <memory>

class DatabaseService;

// Reads the sales history one page at a time: filtering, sorting, counting and summing run
// in SQL, so what a page costs does not grow with the history. Only refundSale writes.
class SaleHistoryDatasource {
public:
    explicit SaleHistoryDatasource(std::shared_ptr<DatabaseService> database);

    // The page's sales with their lines, in the query's order; ties go newest first, then
    // the later stored first. With withSummary also the count and figures of every kept
    // sale (otherwise they are zero). A sale without lines is never kept. An unreadable row
    // on the page fails the call with its error's text.
    QFuture<ApiResult<SalesHistory::SalesPageModel>> getSalesPage(SalesHistory::SalesPageQuery query,
                                                                   bool withSummary);

    // Marks a completed sale refunded and puts its lines back on stock, in one transaction.
    // A sale already refunded, or not completed, fails with SaleRefund's fixed sentence.
    QFuture<ApiResult<bool>> refundSale(QString saleId);

    // One statement with its bound values, in order.
    struct Statement {
        QString sql;
        QVariantList args;
    };
    // The statements getSalesPage runs, in order (the benchmark's floor runs them too):
    // the summary (when asked), the page's sales, then their lines. kept: read each sale's
    // line figures from the kept ones (false when the kept totals cannot be read).
    static Statement summaryStatement(const SalesHistory::SalesPageQuery& query, bool kept = true);
    static Statement pageStatement(const SalesHistory::SalesPageQuery& query, bool kept = true);
    static Statement linesStatement(const QStringList& saleIds);

private:
    std::shared_ptr<DatabaseService> database_;
};
