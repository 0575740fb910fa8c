#include "features/stock_adjustment_history/presentation/tables/adjustment_table_section.h"

#include "core/localization/localization.h"
#include "features/stock_adjustment_history/presentation/tables/history_table.h"
#include "features/stock_adjustment_history/presentation/tables/pagination_widget.h"

#include <QVBoxLayout>

namespace stock_adjustment_history {

AdjustmentTableSection::AdjustmentTableSection(std::shared_ptr<StockAdjustmentHistoryCubit> cubit, QWidget* parent)
    : QWidget(parent), cubit_(std::move(cubit)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    table_ = new HistoryTable(this);
    table_->setOnTap([this](const AdjustmentModel& adjustment) { cubit_->selectAdjustment(adjustment); });
    column->addWidget(table_, 1);
    pagination_ = new PaginationWidget(0, 10, 1, this);
    column->addWidget(pagination_);
    connect(cubit_.get(), &CubitBase::stateChanged, this, &AdjustmentTableSection::render);
    render();
}

void AdjustmentTableSection::render() {
    const StockAdjustmentHistoryState& state = cubit_->state();
    // Only the period narrows the list: nothing in it is news worth explaining.
    const bool narrowed =
        !state.searchText.trimmed().isEmpty() || state.selectedReason || state.selectedStatus || state.selectedEmployee;
    table_->setEmptyText(trKey(narrowed ? "stockAdjustments.noResults" : "stockAdjustments.noAdjustmentsInPeriod"));
    FilteredAdjustments filtered = state.filteredAdjustments();
    std::optional<QString> selection;
    if (state.selectedAdjustment) selection = state.selectedAdjustment->id;
    if (rendered_ && filtered.sameAs(shown_) && selection == shownSelection_) return;
    rendered_ = true;
    shown_ = filtered;
    shownSelection_ = selection;
    table_->setRows(std::move(filtered), selection);
    pagination_->setTotal(static_cast<int>(shown_.size()));
}

}  // namespace stock_adjustment_history
