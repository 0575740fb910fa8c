#include "features/stock_receipts/presentation/cubit/stock_entry_cubit.h"

#include "core/format/negative_stock.h"
#include "core/state/settled.h"
#include "features/stock_receipts/data/datasources/stock_entry_datasource.h"

#include <QCoro/QCoroFuture>
#include <QUuid>

StockEntryCubit::StockEntryCubit(std::shared_ptr<StockEntryDatasource> datasource)
    : Cubit(StockEntryState{}), datasource_(std::move(datasource)) {}

QList<StockEntryModel> StockEntryCubit::applyFilterTo(const QList<StockEntryModel>& list,
                                                      const StockEntryFilter& filter) {
    QList<StockEntryModel> out;
    for (const StockEntryModel& entry : list) {
        if (filter.supplierId && entry.supplier.id != filter.supplierId) continue;
        if (filter.status && entry.status != filter.status) continue;
        if (filter.dateRange) {
            const QDate day = entry.receiptDate.date();
            if (day < filter.dateRange->start.date() || day > filter.dateRange->end.date()) continue;
        }
        out.append(entry);
    }
    return out;
}

StockEntrySummary StockEntryCubit::buildSummary(const QList<StockEntryModel>& entries) {
    StockEntrySummary summary;
    summary.totalReceipts = static_cast<int>(entries.size());
    for (const StockEntryModel& entry : entries) {
        summary.totalValue += entry.totalCost();
        if (entry.status == StockEntryStatus::pending) ++summary.pendingCount;
    }
    return summary;
}

QList<StockEntryModel> StockEntryCubit::allBut(const QString& id) const {
    QList<StockEntryModel> all;
    for (const StockEntryModel& kept : all_)
        if (kept.id != id) all.append(kept);
    return all;
}

StockEntryState StockEntryCubit::failedAction(const QString& message) const {
    StockEntryState next = state();
    next.actionStatus = StockEntryActionStatus::failure;
    next.actionError = message;
    return next;
}

StockEntryState StockEntryCubit::listed(QList<StockEntryModel> all) {
    all_ = std::move(all);
    StockEntryState next = state();
    next.entries = applyFilterTo(all_, next.filter);
    next.totalCount = static_cast<int>(next.entries.size());
    next.summary = buildSummary(next.entries);
    next.actionStatus = StockEntryActionStatus::success;
    next.loadStatus = StockEntryLoadStatus::success;
    return next;
}

QCoro::Task<> StockEntryCubit::loadEntries() {
    auto alive = lifeGuard();
    auto pending = settled(datasource_->getEntries());
    auto result = co_await pending;
    if (!*alive) co_return;
    StockEntryState next = state();
    if (result.isSuccess()) {
        all_ = std::move(result).data();
        next.entries = applyFilterTo(all_, next.filter);
        next.totalCount = static_cast<int>(next.entries.size());
        next.summary = buildSummary(next.entries);
        next.loadStatus = StockEntryLoadStatus::success;
    } else {
        next.loadStatus = StockEntryLoadStatus::failure;
        next.loadError = result.error().message;
        next.summary = StockEntrySummary{};
    }
    emit(std::move(next));
}

QCoro::Task<> StockEntryCubit::applyFilter(std::optional<QString> supplierId,
                                           std::optional<StockEntryFilter::DateRange> dateRange,
                                           std::optional<StockEntryStatus> status, bool clearSupplier, bool clearDate,
                                           bool clearStatus) {
    auto alive = lifeGuard();
    StockEntryState next = state();
    next.filter = next.filter.copyWith(std::move(supplierId), std::move(dateRange), status, clearSupplier, clearDate,
                                       clearStatus);
    emit(std::move(next));
    auto reload = loadEntries();
    co_await reload;
}

QCoro::Task<> StockEntryCubit::clearFilters() {
    StockEntryState next = state();
    next.filter = StockEntryFilter{};
    emit(std::move(next));
    auto reload = loadEntries();
    co_await reload;
}

QCoro::Task<> StockEntryCubit::addEntry(StockEntryModel entry) {
    auto alive = lifeGuard();
    StockEntryState loading = state();
    loading.loadStatus = StockEntryLoadStatus::loading;
    emit(std::move(loading));
    auto pending = settled(datasource_->insertEntry(entry));
    const auto result = co_await pending;
    if (!*alive) co_return;
    if (result.isSuccess()) {
        QList<StockEntryModel> all = all_;
        all.append(std::move(entry));
        emit(listed(std::move(all)));
    } else {
        StockEntryState next = failedAction(result.error().message);
        next.loadStatus = StockEntryLoadStatus::success;
        emit(std::move(next));
    }
}

QCoro::Task<> StockEntryCubit::updateEntry(StockEntryModel entry) {
    auto alive = lifeGuard();
    auto pending = settled(datasource_->updateEntry(entry));
    const auto result = co_await pending;
    if (!*alive) co_return;
    if (result.isSuccess()) {
        QList<StockEntryModel> all = allBut(entry.id);
        all.append(std::move(entry));
        emit(listed(std::move(all)));
    } else {
        emit(failedAction(NegativeStock::userMessage(result.error())));
    }
}

QCoro::Task<> StockEntryCubit::deleteEntry(QString id) {
    auto alive = lifeGuard();
    auto pending = settled(datasource_->deleteEntry(id));
    const auto result = co_await pending;
    if (!*alive) co_return;
    if (result.isSuccess()) {
        emit(listed(allBut(id)));
    } else {
        emit(failedAction(NegativeStock::userMessage(result.error())));
    }
}

QCoro::Task<> StockEntryCubit::loadMore() { co_return; }

void StockEntryCubit::selectEntry(const StockEntryModel& entry) {
    StockEntryState next = state();
    next.selectedEntry = entry;
    emit(std::move(next));
}

void StockEntryCubit::clearSelection() {
    if (!state().selectedEntry) return;
    StockEntryState next = state();
    next.selectedEntry.reset();
    emit(std::move(next));
}

void StockEntryCubit::selectSupplier(std::optional<SupplierRef> supplier) {
    if (!supplier && !state().selectedSupplier) return;
    StockEntryState next = state();
    next.selectedSupplier = std::move(supplier);
    emit(std::move(next));
}

void StockEntryCubit::resetActionStatus() {
    if (state().actionStatus == StockEntryActionStatus::idle && !state().actionError) return;
    StockEntryState next = state();
    next.actionStatus = StockEntryActionStatus::idle;
    next.actionError.reset();
    emit(std::move(next));
}

QCoro::Task<QString> StockEntryCubit::generateReceiptId() {
    co_return QUuid::createUuid().toString(QUuid::WithoutBraces);
}
