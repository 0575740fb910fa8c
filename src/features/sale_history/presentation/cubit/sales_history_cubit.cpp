#include "features/sale_history/presentation/cubit/sales_history_cubit.h"

#include "core/state/settled.h"
#include "core/utils/sales_figures.h"
#include "core/utils/stored_time.h"
#include "features/sale_history/data/datasources/sale_history_datasource.h"

#include <QCoro/QCoroFuture>

namespace sale_history {

std::optional<std::pair<QDateTime, QDateTime>> dateBounds(DateRangeFilter filter, const QDateTime& now) {
    // Whole calendar days, as every page counts them.
    const auto period = [&now](SalesFigures::Period p) {
        return std::pair{SalesFigures::periodStart(p, now), SalesFigures::periodEnd(p, now)};
    };
    switch (filter) {
    case DateRangeFilter::today: return period(SalesFigures::Period::today);
    case DateRangeFilter::yesterday: return period(SalesFigures::Period::yesterday);
    case DateRangeFilter::last7Days: return period(SalesFigures::Period::last7Days);
    case DateRangeFilter::thisMonth: return period(SalesFigures::Period::thisMonth);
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
    query.origin = filters.origin;
    query.sortColumn = column;
    query.sortDirection = direction;
    query.page = page;
    query.pageSize = SalesHistoryLoaded::kPageSize;
    return query;
}

SalesHistoryCubit::SalesHistoryCubit(std::shared_ptr<SaleHistoryDatasource> datasource, Clock clock, QObject* parent)
    : Cubit(SalesHistoryInitial{}, parent), datasource_(std::move(datasource)), clock_(std::move(clock)) {
    if (!clock_) clock_ = [] { return QDateTime::currentDateTime(); };
}

SalesHistoryCubit::~SalesHistoryCubit() { stopFigures(); }

void SalesHistoryCubit::stopFigures() {
    if (figuresStop_) figuresStop_->store(true);
    figuresStop_.reset();
}

std::optional<SalesPageQuery> SalesHistoryCubit::exportQuery() const {
    const SalesHistoryLoaded* state = loaded();
    if (!state) return std::nullopt;
    return pageQuery(state->filters, state->sortColumn, state->sortDirection, 1, clock_());
}

std::optional<std::pair<QDate, QDate>> SalesHistoryCubit::exportDays() const {
    const SalesHistoryLoaded* state = loaded();
    if (!state) return std::nullopt;
    const auto bounds = dateBounds(state->filters.dateRangeFilter, clock_());
    if (!bounds) return std::nullopt;
    return std::make_pair(bounds->first.date(), bounds->second.date());
}

std::optional<SalesHistoryCubit::View> SalesHistoryCubit::wanted() const {
    const SalesHistoryLoaded* current = loaded();
    if (!current) return std::nullopt;
    if (pending_) return pending_;
    return View{current->filters, current->sortColumn, current->sortDirection, current->currentPage, true};
}

QCoro::Task<> SalesHistoryCubit::loadSales() {
    auto task = show(View{}, Change::load);
    co_await task;
}

QCoro::Task<> SalesHistoryCubit::refresh() {
    View view = wanted().value_or(View{});
    view.page = 1;
    auto task = show(view, Change::load);
    co_await task;
}

QCoro::Task<> SalesHistoryCubit::show(View view, Change change) {
    auto alive = lifeGuard();
    auto datasource = datasource_;
    const std::uint64_t serial = ++serial_;
    pending_ = view;
    if (change == Change::load) emit(kSalesHistoryLoading);
    const SalesHistoryLoaded* before = loaded();
    // Sorting and paging keep the count and figures of filters already counted.
    const bool withSummary = change != Change::order || !before || !(before->filters == view.filters);
    // A search's figures can take a second over a long history; its page, a few milliseconds.
    const bool figuresLater = withSummary && !view.filters.searchQuery.isEmpty();
    const SalesPageQuery query = pageQuery(view.filters, view.column, view.direction, view.page, clock_());
    // Figures of other filters would only hold this page up on the database's thread.
    if (withSummary) stopFigures();
    ++reading_;
    auto future = settled(datasource->getSalesPage(query, withSummary && !figuresLater));
    auto result = co_await future;
    if (!*alive) co_return;
    --reading_;
    if (serial != serial_) co_return;  // a later change is on its way
    pending_.reset();
    if (result.isFailure()) {
        emit(SalesHistoryError{result.error().message});
        co_return;
    }
    SalesPageModel page = std::move(result).data();
    const SalesHistoryLoaded* current = loaded();
    SalesHistoryLoaded next;
    next.pageSales = std::move(page.sales);
    next.totalSales = withSummary || !current ? page.totalSales : current->totalSales;
    next.summary = withSummary || !current ? page.summary : current->summary;
    next.figuresPending = figuresLater || (!withSummary && current && current->figuresPending);
    next.filters = view.filters;
    next.sortColumn = view.column;
    next.sortDirection = view.direction;
    next.currentPage = view.page;
    if (change != Change::load && view.keepSelection && current) next.selectedSale = current->selectedSale;
    emit(std::move(next));
    if (figuresLater) {
        figuresStop_ = std::make_shared<std::atomic<bool>>(false);
        completeFigures(view.filters, query, figuresStop_);
    }
}

QCoro::Task<> SalesHistoryCubit::completeFigures(ActiveFilters filters, SalesPageQuery query,
                                                 std::shared_ptr<std::atomic<bool>> stop) {
    auto alive = lifeGuard();
    auto datasource = datasource_;
    ++reading_;
    auto future = settled(datasource->getSalesFigures(std::move(query), stop));
    auto result = co_await future;
    if (!*alive) co_return;
    --reading_;
    const SalesHistoryLoaded* current = loaded();
    if (stop->load() || !current || !current->figuresPending || !(current->filters == filters)) co_return;
    if (result.isFailure()) {
        emit(SalesHistoryError{result.error().message});
        co_return;
    }
    SalesHistoryLoaded next = *current;
    next.totalSales = result.data().totalSales;
    next.summary = result.data().summary;
    next.figuresPending = false;
    emit(std::move(next));
}

QCoro::Task<> SalesHistoryCubit::applyFilters(ActiveFilters filters) {
    std::optional<View> view = wanted();
    if (!view) co_return;
    view->filters = std::move(filters);
    view->page = 1;
    view->keepSelection = false;
    auto task = show(*view, Change::filters);
    co_await task;
}

QCoro::Task<> SalesHistoryCubit::search(QString query) {
    const std::optional<View> view = wanted();
    if (!view) co_return;
    auto task = applyFilters(view->filters.copyWith({.searchQuery = std::move(query)}));
    co_await task;
}

QCoro::Task<> SalesHistoryCubit::setDateRangeFilter(DateRangeFilter filter) {
    const std::optional<View> view = wanted();
    if (!view) co_return;
    auto task = applyFilters(view->filters.copyWith({.dateRangeFilter = filter}));
    co_await task;
}

QCoro::Task<> SalesHistoryCubit::setPaymentMethod(std::optional<PaymentMethod> method) {
    const std::optional<View> view = wanted();
    if (!view) co_return;
    auto task =
        applyFilters(view->filters.copyWith({.paymentMethod = method, .clearPaymentMethod = !method.has_value()}));
    co_await task;
}

QCoro::Task<> SalesHistoryCubit::setOrigin(SaleOrigin origin) {
    const std::optional<View> view = wanted();
    if (!view) co_return;
    auto task = applyFilters(view->filters.copyWith({.origin = std::move(origin)}));
    co_await task;
}

QCoro::Task<> SalesHistoryCubit::resetFilters() {
    auto task = applyFilters(kDefaultFilters);
    co_await task;
}

QCoro::Task<> SalesHistoryCubit::sortBy(SortColumn column) {
    std::optional<View> view = wanted();
    if (!view) co_return;
    view->direction = column == view->column && view->direction == SortDirection::ascending ? SortDirection::descending
                                                                                            : SortDirection::ascending;
    view->column = column;
    view->page = 1;
    auto task = show(*view, Change::order);
    co_await task;
}

QCoro::Task<> SalesHistoryCubit::goToPage(int page) {
    std::optional<View> view = wanted();
    const SalesHistoryLoaded* current = loaded();
    // While other filters are being counted, their number of pages is not known yet.
    if (!view || !(view->filters == current->filters) || page < 1 || page > current->totalPages()) co_return;
    view->page = page;
    auto task = show(*view, Change::order);
    co_await task;
}

QCoro::Task<ApiResult<bool>> SalesHistoryCubit::refundSale(QString saleId, QString reason) {
    auto alive = lifeGuard();
    auto datasource = datasource_;
    auto refunding = settled(datasource->refundSale(std::move(saleId), std::move(reason)));
    ApiResult<bool> result = co_await refunding;
    if (!*alive || result.isFailure()) co_return result;
    auto following = followRefund();
    co_await following;
    co_return result;
}

QCoro::Task<ApiResult<bool>> SalesHistoryCubit::refundLines(QString saleId, QList<SaleRefundPart> parts,
                                                            QString reason) {
    auto alive = lifeGuard();
    auto datasource = datasource_;
    auto refunding = settled(datasource->refundLines(std::move(saleId), std::move(parts), std::move(reason)));
    ApiResult<bool> result = co_await refunding;
    if (!*alive || result.isFailure()) co_return result;
    auto following = followRefund();
    co_await following;
    co_return result;
}

QCoro::Task<> SalesHistoryCubit::followRefund() {
    std::optional<View> view = wanted();
    if (!view) co_return;
    view->keepSelection = false;
    auto reading = show(*view, Change::filters);
    co_await reading;
}

void SalesHistoryCubit::selectSale(const SaleModel& sale) {
    if (const SalesHistoryLoaded* current = loaded()) emit(current->copyWith({.selectedSale = sale}));
}

void SalesHistoryCubit::clearSelection() {
    if (const SalesHistoryLoaded* current = loaded()) emit(current->copyWith({.clearSelectedSale = true}));
}

}  // namespace sale_history
