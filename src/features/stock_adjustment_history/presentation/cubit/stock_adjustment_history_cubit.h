#pragma once

#include "core/state/cubit.h"
#include "features/stock_adjustment_history/data/datasources/stock_adjustment_history_datasource.h"
#include "features/stock_adjustment_history/presentation/cubit/stock_adjustment_history_state.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace stock_adjustment_history {

// The adjustment history screen's state: the loaded list, the filters and the selection.
// Filtering happens in memory and never reloads.
class StockAdjustmentHistoryCubit : public Cubit<StockAdjustmentHistoryState> {
public:
    static constexpr const char* kUnexpectedError = "Failed to load adjustment history. Please try again.";

    explicit StockAdjustmentHistoryCubit(std::shared_ptr<StockAdjustmentHistoryDatasource> datasource,
                                         StockAdjustmentHistoryState initial = {});

    // Two overlapping loads both complete; the later result wins.
    QCoro::Task<> loadAdjustments();
    void updateSearchText(const QString& text);
    void updateDateRange(DateRangeFilter range);
    void updateReason(std::optional<AdjustmentReason> reason);
    void updateStatus(std::optional<AdjustmentStatus> status);
    void updateEmployee(std::optional<QString> name);
    // Filters back to their start; the list and the selection stay.
    void resetFilters();
    // Nothing when an adjustment with this id is already selected.
    void selectAdjustment(const AdjustmentModel& adjustment);
    void clearSelection();

private:
    std::shared_ptr<StockAdjustmentHistoryDatasource> datasource_;
};

}  // namespace stock_adjustment_history
