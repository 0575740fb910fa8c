#pragma once

#include "features/stock_adjustment_history/data/datasources/stock_adjustment_history_datasource.h"
#include "features/stock_adjustment_history/data/models/date_range_filter.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace stock_adjustment_history {

enum class StockAdjustmentHistoryStatus { initial, loading, loaded, error };

// The loaded list, shared between states so that a keystroke in the search copies no
// adjustments; equal when it is the same list or holds equal adjustments.
class SharedAdjustmentList {
public:
    SharedAdjustmentList() : list_(std::make_shared<const AdjustmentList>()) {}
    SharedAdjustmentList(AdjustmentList list) : list_(std::make_shared<const AdjustmentList>(std::move(list))) {}

    const AdjustmentList& list() const { return *list_; }
    const std::shared_ptr<const AdjustmentList>& shared() const { return list_; }
    std::size_t size() const { return list_->size(); }
    bool empty() const { return list_->empty(); }
    auto begin() const { return list_->begin(); }
    auto end() const { return list_->end(); }
    const AdjustmentModel& operator[](std::size_t i) const { return (*list_)[i]; }

    bool operator==(const SharedAdjustmentList& other) const { return list_ == other.list_ || *list_ == *other.list_; }

private:
    std::shared_ptr<const AdjustmentList> list_;
};

// The adjustments that pass the filters, in the loaded order; it keeps the loaded list alive.
class FilteredAdjustments {
public:
    FilteredAdjustments() = default;
    FilteredAdjustments(std::shared_ptr<const AdjustmentList> source, std::vector<std::size_t> indices)
        : source_(std::move(source)), indices_(std::move(indices)) {}

    std::size_t size() const { return indices_.size(); }
    bool empty() const { return indices_.empty(); }
    const AdjustmentModel& operator[](std::size_t i) const { return (*source_)[indices_[i]]; }
    // Same loaded list, same picks (no adjustment is compared).
    bool sameAs(const FilteredAdjustments& other) const {
        return source_ == other.source_ && indices_ == other.indices_;
    }

private:
    std::shared_ptr<const AdjustmentList> source_;
    std::vector<std::size_t> indices_;
};

struct StockAdjustmentHistoryState {
    StockAdjustmentHistoryStatus status = StockAdjustmentHistoryStatus::initial;
    SharedAdjustmentList adjustments;
    std::optional<AdjustmentModel> selectedAdjustment;
    QString searchText;
    DateRangeFilter selectedDateRange = DateRangeFilter::last30Days;
    std::optional<AdjustmentReason> selectedReason;
    std::optional<AdjustmentStatus> selectedStatus;
    std::optional<QString> selectedEmployee;
    bool loading = false;
    std::optional<QString> error;

    // A field left out (or given as none) keeps its value, except selectedAdjustment: given
    // at all, it replaces the selection, so an inner none clears it. The clear flags win.
    struct Changes {
        std::optional<StockAdjustmentHistoryStatus> status{};
        std::optional<SharedAdjustmentList> adjustments{};
        std::optional<std::optional<AdjustmentModel>> selectedAdjustment{};
        std::optional<QString> searchText{};
        std::optional<DateRangeFilter> selectedDateRange{};
        std::optional<AdjustmentReason> selectedReason{};
        std::optional<AdjustmentStatus> selectedStatus{};
        std::optional<QString> selectedEmployee{};
        std::optional<bool> loading{};
        std::optional<QString> error{};
        bool clearSelectedReason = false;
        bool clearSelectedStatus = false;
        bool clearSelectedEmployee = false;
        bool clearError = false;
    };
    StockAdjustmentHistoryState copyWith(const Changes& changes) const;

    // Computed afresh at each call, with the current local time.
    FilteredAdjustments filteredAdjustments() const;
    FilteredAdjustments filteredAdjustmentsAt(const QDateTime& now) const;

    bool operator==(const StockAdjustmentHistoryState&) const = default;
};

}  // namespace stock_adjustment_history
