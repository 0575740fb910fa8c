#pragma once

#include "core/state/cubit.h"
#include "features/stock_receipts/presentation/cubit/stock_entry_state.h"

#include <QCoro/QCoroTask>

#include <memory>

class StockEntryDatasource;

// Loads every receipt, filters them in memory and performs the receipt writes. The outcome
// of a write is told by actionStatus and actionError.
class StockEntryCubit : public Cubit<StockEntryState> {
public:
    explicit StockEntryCubit(std::shared_ptr<StockEntryDatasource> datasource);

    QCoro::Task<> loadEntries();
    // Replaces the given parts of the filter, publishes it, then reloads.
    QCoro::Task<> applyFilter(std::optional<QString> supplierId = std::nullopt,
                              std::optional<StockEntryFilter::DateRange> dateRange = std::nullopt,
                              std::optional<StockEntryStatus> status = std::nullopt, bool clearSupplier = false,
                              bool clearDate = false, bool clearStatus = false);
    QCoro::Task<> clearFilters();
    QCoro::Task<> addEntry(StockEntryModel entry);
    QCoro::Task<> updateEntry(StockEntryModel entry);
    QCoro::Task<> deleteEntry(QString id);
    // Every receipt is loaded at once: nothing more to load.
    QCoro::Task<> loadMore();
    void selectEntry(const StockEntryModel& entry);
    void clearSelection();
    void selectSupplier(std::optional<SupplierRef> supplier);
    void resetActionStatus();
    QCoro::Task<QString> generateReceiptId();

    static QList<StockEntryModel> applyFilterTo(const QList<StockEntryModel>& list, const StockEntryFilter& filter);
    static StockEntrySummary buildSummary(const QList<StockEntryModel>& entries);

    const QList<StockEntryModel>& allEntries() const { return all_; }

private:
    // The full list through the filter, with its count and figures, and the write's success.
    StockEntryState listed(QList<StockEntryModel> all);
    // Every entry but the one with this id, in their order.
    QList<StockEntryModel> allBut(const QString& id) const;
    // The current state with the refused write's message.
    StockEntryState failedAction(const QString& message) const;

    std::shared_ptr<StockEntryDatasource> datasource_;
    QList<StockEntryModel> all_;
};
