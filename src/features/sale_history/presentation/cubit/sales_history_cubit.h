#pragma once

#include "core/state/cubit.h"
#include "core/utils/api_result.h"
#include "features/sale_history/presentation/cubit/sales_history_state.h"

#include <QCoro/QCoroTask>
#include <QDateTime>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class SaleHistoryDatasource;

namespace sale_history {

// Inclusive bounds of a date filter at `now`; none for custom (no bound at all).
std::optional<std::pair<QDateTime, QDateTime>> dateBounds(DateRangeFilter filter, const QDateTime& now);
// The database query for a page of the sales that pass the filters at `now`, in that order.
SalesPageQuery pageQuery(const ActiveFilters& filters, SortColumn column, SortDirection direction, int page,
                         const QDateTime& now);

// The sales history page's state. Every search, filter, sort and page change asks the
// database for the one page in view; a change of the filters also for their count and
// figures. A search's count and figures, which over a long history take far longer than
// its page, follow the page in a later state; new filters stop them. The page on screen
// stays until the answer comes; when changes come faster than the answers, only the latest
// one's answer is shown. Every operation except loadSales and
// refresh is ignored unless the sales are loaded.
class SalesHistoryCubit : public Cubit<SalesHistoryState> {
public:
    using Clock = std::function<QDateTime()>;

    // clock answers the local time the date filters measure from (tests fix it).
    explicit SalesHistoryCubit(std::shared_ptr<SaleHistoryDatasource> datasource, Clock clock = {},
                               QObject* parent = nullptr);
    ~SalesHistoryCubit() override;

    // From the default filters and sort.
    QCoro::Task<> loadSales();
    // Keeps the filters and sort in force; drops the selection and goes to page 1.
    QCoro::Task<> refresh();
    // Taken as typed, not trimmed.
    QCoro::Task<> search(QString query);
    QCoro::Task<> setDateRangeFilter(DateRangeFilter filter);
    // None clears the payment filter.
    QCoro::Task<> setPaymentMethod(std::optional<PaymentMethod> method);
    // Every till and shift when empty.
    QCoro::Task<> setOrigin(SaleOrigin origin);
    QCoro::Task<> resetFilters();
    // The current column toggles its direction; another column starts ascending.
    QCoro::Task<> sortBy(SortColumn column);
    // Pages outside 1..totalPages are ignored.
    QCoro::Task<> goToPage(int page);
    // Refunds the sale; on success the page in view is read again (the selection goes) so
    // its row, figures and count follow. Answers the refund's result.
    QCoro::Task<ApiResult<bool>> refundSale(QString saleId, QString reason = {});
    // Gives back those units of the sale's lines; the page follows as after refundSale.
    // Answers whether nothing of the sale stays sold.
    QCoro::Task<ApiResult<bool>> refundLines(QString saleId, QList<SaleRefundPart> parts, QString reason = {});
    void selectSale(const SaleModel& sale);
    void clearSelection();

    // Whether an answer of the database is awaited (a search's figures included).
    bool isReading() const { return reading_ > 0; }

    // What an export of the sales on view reads: every sale the loaded filters keep at
    // this moment; none unless loaded.
    std::optional<SalesPageQuery> exportQuery() const;
    // The first and last day the loaded filters cover; none for no bound.
    std::optional<std::pair<QDate, QDate>> exportDays() const;
    const std::shared_ptr<SaleHistoryDatasource>& datasource() const { return datasource_; }

private:
    // What the page is asked to show.
    struct View {
        ActiveFilters filters;
        SortColumn column = SortColumn::dateTime;
        SortDirection direction = SortDirection::descending;
        int page = 1;
        bool keepSelection = true;
    };
    enum class Change { load, filters, order };

    const SalesHistoryLoaded* loaded() const { return std::get_if<SalesHistoryLoaded>(&state()); }
    // The latest view asked for, when loaded.
    std::optional<View> wanted() const;
    QCoro::Task<> show(View view, Change change);
    QCoro::Task<> applyFilters(ActiveFilters filters);
    QCoro::Task<> completeFigures(ActiveFilters filters, SalesPageQuery query, std::shared_ptr<std::atomic<bool>> stop);
    void stopFigures();
    // Reads the page in view again after a refund.
    QCoro::Task<> followRefund();

    std::shared_ptr<SaleHistoryDatasource> datasource_;
    Clock clock_;
    std::optional<View> pending_;  // the view of the latest request, until its answer
    std::uint64_t serial_ = 0;
    int reading_ = 0;
    std::shared_ptr<std::atomic<bool>> figuresStop_;
};

}  // namespace sale_history
