#pragma once

#include "core/state/cubit.h"
#include "features/sale_history/presentation/cubit/sales_history_state.h"

#include <QCoro/QCoroTask>
#include <QDateTime>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class SaleHistoryRepository;

namespace SalesHistory {

// Inclusive bounds of a date filter at `now`; none for custom (no bound at all).
std::optional<std::pair<QDateTime, QDateTime>> dateBounds(DateRangeFilter filter, const QDateTime& now);
// The database query for a page of the sales that pass the filters at `now`, in that order.
SalesPageQuery pageQuery(const ActiveFilters& filters, SortColumn column, SortDirection direction, int page,
                         const QDateTime& now);
// Whether a sale passes the filters at `now`.
bool passesFilters(const SaleModel& sale, const ActiveFilters& filters, const QDateTime& now);

// The sales history page's state. It loads every sale once and then searches, filters,
// sorts, pages and summarises in memory; only loadSales and refresh read the database.
// Every other operation is ignored unless the sales are loaded.
class SalesHistoryCubit : public Cubit<SalesHistoryState> {
public:
    using Clock = std::function<QDateTime()>;

    // clock answers the local time the date filters measure from (tests fix it).
    explicit SalesHistoryCubit(std::shared_ptr<SaleHistoryRepository> repository, Clock clock = {},
                               QObject* parent = nullptr);

    // From the default filters and sort.
    QCoro::Task<> loadSales();
    // Keeps the filters and sort in force; drops the selection and goes to page 1.
    QCoro::Task<> refresh();
    // Taken as typed, not trimmed.
    void search(const QString& query);
    void setDateRangeFilter(DateRangeFilter filter);
    // None clears the payment filter.
    void setPaymentMethod(std::optional<PaymentMethod> method);
    void resetFilters();
    // The current column toggles its direction; another column starts ascending.
    void sortBy(SortColumn column);
    // Pages outside 1..totalPages are ignored.
    void goToPage(int page);
    void selectSale(const SaleModel& sale);
    void clearSelection();

    static QList<SaleModel> sortSales(QList<SaleModel> sales, SortColumn column, SortDirection direction);
    static SalesSummaryModel buildSummary(const QList<SaleModel>& sales);

private:
    const SalesHistoryLoaded* loaded() const { return std::get_if<SalesHistoryLoaded>(&state()); }
    QCoro::Task<> load(ActiveFilters filters, SortColumn column, SortDirection direction);
    void emitLoaded(QList<SaleModel> sales, const ActiveFilters& filters, SortColumn column, SortDirection direction);
    void applyFilters(const ActiveFilters& filters);
    QList<SaleModel> filtered(const QList<SaleModel>& sales, const ActiveFilters& filters) const;

    std::shared_ptr<SaleHistoryRepository> repository_;
    Clock clock_;
};

}  // namespace SalesHistory
