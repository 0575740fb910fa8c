#pragma once

#include "features/stock_adjustment_history/presentation/cubit/stock_adjustment_history_cubit.h"

#include <QWidget>

#include <memory>

namespace stock_adjustment_history {

class HistoryTable;
class PaginationWidget;

// The table of the filtered adjustments above its footer. It follows the state holder and
// rebuilds the rows only when the filtered list or the selected id changed.
class AdjustmentTableSection : public QWidget {
    Q_OBJECT
public:
    explicit AdjustmentTableSection(std::shared_ptr<StockAdjustmentHistoryCubit> cubit, QWidget* parent = nullptr);

    HistoryTable* table() const { return table_; }
    PaginationWidget* pagination() const { return pagination_; }

private:
    void render();

    std::shared_ptr<StockAdjustmentHistoryCubit> cubit_;
    HistoryTable* table_;
    PaginationWidget* pagination_;
    FilteredAdjustments shown_;
    std::optional<QString> shownSelection_;
    bool rendered_ = false;
};

}  // namespace stock_adjustment_history
