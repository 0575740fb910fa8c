#pragma once

#include "core/utils/api_result.h"
#include "features/sale_history/data/models/sale_model.h"
#include "features/sale_history/data/models/sales_page_query.h"

#include <QFuture>
#include <QList>
#include <QStringList>
#include <QVariantList>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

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
    QFuture<ApiResult<sale_history::SalesPageModel>> getSalesPage(sale_history::SalesPageQuery query, bool withSummary);
    // Only the count and figures getSalesPage would give with its summary (no sales). Once
    // `stop` is set, a reading under way ends and the call fails.
    QFuture<ApiResult<sale_history::SalesPageModel>> getSalesFigures(sale_history::SalesPageQuery query,
                                                                     std::shared_ptr<const std::atomic<bool>> stop);

    // The tills whose sales or shifts the file holds, this one first; and a till's latest
    // shifts, newest first: the choices of the till and shift filters.
    QFuture<ApiResult<std::vector<SaleOrigins::Till>>> getTills();
    QFuture<ApiResult<std::vector<SaleOrigins::ShiftEntry>>> getShifts(QString tillId, int limit);

    // Marks a completed sale refunded and puts its lines back on stock, in one transaction.
    // A sale already refunded, or not completed, fails with SaleRefund's fixed sentence. The
    // reason is kept with the refund; a sale with a tax invoice needs one (its credit note's).
    QFuture<ApiResult<bool>> refundSale(QString saleId, QString reason = {});
    // Gives back those units of the sale's lines, in one transaction; answers whether that
    // left nothing sold (the sale is then refunded whole). See SaleRefund::refundLines.
    QFuture<ApiResult<bool>> refundLines(QString saleId, QList<SaleRefundPart> parts, QString reason = {});

    // Where an export's reading stopped: the last sale's stored time and row.
    struct ExportPosition {
        QString createdAt;
        qint64 row = 0;
    };
    struct ExportBatch {
        QList<SaleModel> sales;
        std::optional<ExportPosition> last;
    };
    // The next sales of an export: those the query's filters keep (its page, size and order
    // aside), newest first, after `after`, at most `size`, with their lines. Reading on
    // from each batch's last position goes through the whole selection without holding it.
    QFuture<ApiResult<ExportBatch>> getExportBatch(sale_history::SalesPageQuery query,
                                                   std::optional<ExportPosition> after, int size);

    // One statement with its bound values, in order.
    struct Statement {
        QString sql;
        QVariantList args;
    };
    // The statements getSalesPage runs, in order (the benchmark's floor runs them too):
    // with the summary, for a search over whole days, whether most of the newest sales match
    // ("most", 0 or 1), for a search how to read it, then the summary; the page's sales,
    // then their lines. kept: read the kept day rows and line figures (false when the kept
    // totals cannot be read). The summary reads whole days from the kept day rows, with a
    // search only when most sales match (then less the sales it leaves out); both ways give
    // the same figures.
    static std::optional<Statement> shareStatement(const sale_history::SalesPageQuery& query, bool kept = true);
    // How the summary tests a sale's lines against a search: each line's product read and
    // matched; each line looked up among the products whose names match, found once; or the
    // sales holding those products' lines found through the product index. All give the
    // same figures; so does the one pass over the kept sale rows (sale_history_rows) that
    // match by their products' names. readingStatement ("reading", one of these) chooses for
    // a search over the kept rows: line by line when the range holds fewer lines than there
    // are products, else the kept sale rows (the products or the sales for a search holding
    // a line feed).
    enum class SearchReading { byLine = 0, byProducts = 1, bySales = 2, bySaleRows = 3 };
    static std::optional<Statement> readingStatement(const sale_history::SalesPageQuery& query, bool kept = true);
    static Statement summaryStatement(const sale_history::SalesPageQuery& query, bool kept = true,
                                      bool mostMatch = false, SearchReading reading = SearchReading::byLine);
    static Statement pageStatement(const sale_history::SalesPageQuery& query, bool kept = true);

    // The statements of one reading, chosen once from whether the kept totals can be read:
    // the kept day rows and line figures, or the sales and their lines themselves.
    class Statements {
    public:
        Statements(sale_history::SalesPageQuery query, bool keptTotals);
        // Over the sales themselves neither is asked.
        std::optional<Statement> share() const;
        std::optional<Statement> reading() const;
        // mostMatch, reading: what share() and reading() answered.
        Statement summary(bool mostMatch, SearchReading reading) const;
        Statement page() const;

    private:
        sale_history::SalesPageQuery query_;
        bool kept_;
    };
    static Statement linesStatement(const QStringList& saleIds);
    // What part refunds gave back of those sales, refund by refund, line by line.
    static Statement refundsStatement(const QStringList& saleIds);
    // Why those sales were refunded and the credit notes issued, refund by refund.
    static Statement refundNotesStatement(const QStringList& saleIds);

private:
    std::shared_ptr<DatabaseService> database_;
};
