#include "features/sale_history/presentation/cubit/sales_history_cubit.h"

#include "core/utils/stored_time.h"
#include "features/sale_history/data/repository/sale_history_repository.h"

#include <QCoro/QCoroFuture>

#include <algorithm>

namespace SalesHistory {

namespace {

// Local wall-clock milliseconds: cheap to compare, unlike QDateTime's local-time offsets,
// and the stored times are local wall-clock texts anyway.
qint64 wallClock(const QDateTime& time) {
    return time.date().toJulianDay() * qint64(86'400'000) + time.time().msecsSinceStartOfDay();
}

}  // namespace

std::optional<std::pair<QDateTime, QDateTime>> dateBounds(DateRangeFilter filter, const QDateTime& now) {
    const QDate today = now.date();
    const QDateTime startOfToday(today, QTime(0, 0));
    switch (filter) {
        case DateRangeFilter::today: return std::pair{startOfToday, startOfToday.addSecs(86'400)};
        case DateRangeFilter::yesterday: return std::pair{QDateTime(today.addDays(-1), QTime(0, 0)), startOfToday};
        case DateRangeFilter::last7Days: return std::pair{now.addSecs(-604'800), now};
        case DateRangeFilter::thisMonth: {
            const QDate first(today.year(), today.month(), 1);
            return std::pair{QDateTime(first, QTime(0, 0)), QDateTime(first.addMonths(1), QTime(0, 0))};
        }
        case DateRangeFilter::custom: return std::nullopt;
    }
    return std::nullopt;
}

namespace {

// The stored text of a bound; milliseconds only when there are some, so that a sale stored
// at that very second compares as equal rather than as earlier.
QString boundText(const QDateTime& time) {
    QString text = storedLocalTime(time);
    if (const int ms = time.time().msec(); ms != 0) text += QStringLiteral(".%1").arg(ms, 3, 10, QLatin1Char('0'));
    return text;
}

}  // namespace

SalesPageQuery pageQuery(const ActiveFilters& filters, SortColumn column, SortDirection direction, int page,
                         const QDateTime& now) {
    SalesPageQuery query;
    query.searchQuery = filters.searchQuery;
    if (const auto bounds = dateBounds(filters.dateRangeFilter, now)) {
        query.from = boundText(bounds->first);
        query.to = boundText(bounds->second);
    }
    query.paymentMethod = filters.paymentMethod;
    query.sortColumn = column;
    query.sortDirection = direction;
    query.page = page;
    query.pageSize = SalesHistoryLoaded::kPageSize;
    return query;
}

namespace {

struct Test {
    QString needle;
    std::optional<std::pair<qint64, qint64>> bounds;
    std::optional<PaymentMethod> method;

    Test(const ActiveFilters& filters, const QDateTime& now) : needle(filters.searchQuery), method(filters.paymentMethod) {
        if (const auto range = dateBounds(filters.dateRangeFilter, now))
            bounds = std::pair{wallClock(range->first), wallClock(range->second)};
    }

    bool passes(const SaleModel& sale) const {
        if (method && sale.paymentMethod != *method) return false;
        if (bounds) {
            const qint64 at = wallClock(sale.createdAt);
            if (at < bounds->first || at > bounds->second) return false;
        }
        if (needle.isEmpty() || sale.saleId.contains(needle, Qt::CaseInsensitive)) return true;
        return std::any_of(sale.items.cbegin(), sale.items.cend(), [this](const SaleItemModel& item) {
            return item.product.name.contains(needle, Qt::CaseInsensitive);
        });
    }
};

}  // namespace

bool passesFilters(const SaleModel& sale, const ActiveFilters& filters, const QDateTime& now) {
    return Test(filters, now).passes(sale);
}

SalesHistoryCubit::SalesHistoryCubit(std::shared_ptr<SaleHistoryRepository> repository, Clock clock, QObject* parent)
    : Cubit(SalesHistoryInitial{}, parent), repository_(std::move(repository)), clock_(std::move(clock)) {
    if (!clock_) clock_ = [] { return QDateTime::currentDateTime(); };
}

QCoro::Task<> SalesHistoryCubit::loadSales() {
    auto task = load(kDefaultFilters, SortColumn::dateTime, SortDirection::descending);
    co_await task;
}

QCoro::Task<> SalesHistoryCubit::refresh() {
    ActiveFilters filters = kDefaultFilters;
    SortColumn column = SortColumn::dateTime;
    SortDirection direction = SortDirection::descending;
    if (const SalesHistoryLoaded* current = loaded()) {
        filters = current->filters;
        column = current->sortColumn;
        direction = current->sortDirection;
    }
    auto task = load(filters, column, direction);
    co_await task;
}

QCoro::Task<> SalesHistoryCubit::load(ActiveFilters filters, SortColumn column, SortDirection direction) {
    auto alive = lifeGuard();
    auto repository = repository_;
    emit(kSalesHistoryLoading);
    auto future = repository->getSales();
    auto result = co_await future;
    if (!*alive) co_return;
    if (result.isFailure()) {
        emit(SalesHistoryError{result.error().message});
        co_return;
    }
    emitLoaded(std::move(result).data(), filters, column, direction);
}

QList<SaleModel> SalesHistoryCubit::filtered(const QList<SaleModel>& sales, const ActiveFilters& filters) const {
    const Test test(filters, clock_());
    QList<SaleModel> kept;
    for (const SaleModel& sale : sales)
        if (test.passes(sale)) kept.append(sale);
    return kept;
}

void SalesHistoryCubit::emitLoaded(QList<SaleModel> sales, const ActiveFilters& filters, SortColumn column,
                                   SortDirection direction) {
    SalesHistoryLoaded next;
    next.filteredSales = sortSales(filtered(sales, filters), column, direction);
    next.summary = buildSummary(next.filteredSales);
    next.allSales = std::move(sales);
    next.filters = filters;
    next.sortColumn = column;
    next.sortDirection = direction;
    emit(std::move(next));
}

void SalesHistoryCubit::applyFilters(const ActiveFilters& filters) {
    const SalesHistoryLoaded* current = loaded();
    if (!current) return;
    QList<SaleModel> sales = sortSales(filtered(current->allSales, filters), current->sortColumn, current->sortDirection);
    SalesHistoryLoadedChanges changes;
    changes.summary = buildSummary(sales);
    changes.filteredSales = std::move(sales);
    changes.filters = filters;
    changes.currentPage = 1;
    changes.clearSelectedSale = true;
    emit(current->copyWith(changes));
}

void SalesHistoryCubit::search(const QString& query) {
    if (const SalesHistoryLoaded* current = loaded()) applyFilters(current->filters.copyWith({.searchQuery = query}));
}

void SalesHistoryCubit::setDateRangeFilter(DateRangeFilter filter) {
    if (const SalesHistoryLoaded* current = loaded())
        applyFilters(current->filters.copyWith({.dateRangeFilter = filter}));
}

void SalesHistoryCubit::setPaymentMethod(std::optional<PaymentMethod> method) {
    if (const SalesHistoryLoaded* current = loaded())
        applyFilters(current->filters.copyWith({.paymentMethod = method, .clearPaymentMethod = !method.has_value()}));
}

void SalesHistoryCubit::resetFilters() {
    if (loaded()) applyFilters(kDefaultFilters);
}

void SalesHistoryCubit::sortBy(SortColumn column) {
    const SalesHistoryLoaded* current = loaded();
    if (!current) return;
    const SortDirection direction = column == current->sortColumn && current->sortDirection == SortDirection::ascending
                                        ? SortDirection::descending
                                        : SortDirection::ascending;
    SalesHistoryLoadedChanges changes;
    changes.filteredSales = sortSales(current->filteredSales, column, direction);
    changes.sortColumn = column;
    changes.sortDirection = direction;
    changes.currentPage = 1;
    emit(current->copyWith(changes));
}

void SalesHistoryCubit::goToPage(int page) {
    const SalesHistoryLoaded* current = loaded();
    if (!current || page < 1 || page > current->totalPages()) return;
    emit(current->copyWith({.currentPage = page}));
}

void SalesHistoryCubit::selectSale(const SaleModel& sale) {
    if (const SalesHistoryLoaded* current = loaded()) emit(current->copyWith({.selectedSale = sale}));
}

void SalesHistoryCubit::clearSelection() {
    if (const SalesHistoryLoaded* current = loaded()) emit(current->copyWith({.clearSelectedSale = true}));
}

QList<SaleModel> SalesHistoryCubit::sortSales(QList<SaleModel> sales, SortColumn column, SortDirection direction) {
    auto less = [column](const SaleModel& a, const SaleModel& b) {
        switch (column) {
            case SortColumn::saleId: return a.saleId < b.saleId;
            case SortColumn::dateTime: return wallClock(a.createdAt) < wallClock(b.createdAt);
            case SortColumn::itemsCount: return a.items.size() < b.items.size();
            case SortColumn::quantity: return a.totalQuantity() < b.totalQuantity();
            case SortColumn::totalAmount: return a.totalAmount < b.totalAmount;
        }
        return false;
    };
    // Stable: sales that compare equal keep the loaded order, newest first.
    if (direction == SortDirection::ascending)
        std::stable_sort(sales.begin(), sales.end(), less);
    else
        std::stable_sort(sales.begin(), sales.end(),
                         [&less](const SaleModel& a, const SaleModel& b) { return less(b, a); });
    return sales;
}

SalesSummaryModel SalesHistoryCubit::buildSummary(const QList<SaleModel>& sales) {
    if (sales.isEmpty()) return kZeroSummary;
    SalesSummaryModel summary;
    for (const SaleModel& sale : sales) {
        summary.totalRevenue += sale.totalAmount;
        summary.totalItems += static_cast<int>(sale.items.size());
        summary.totalQuantity += sale.totalQuantity();
    }
    summary.totalOrders = static_cast<int>(sales.size());
    summary.avgOrderValue = summary.totalRevenue / summary.totalOrders;
    return summary;
}

}  // namespace SalesHistory
