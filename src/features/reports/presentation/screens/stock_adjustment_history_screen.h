#pragma once

#include "features/reports/data/models/stock_adjustment_history_model.h"
#include "features/reports/presentation/cubit/stock_adjustment_history_cubit.h"
#include "features/reports/presentation/screens/paged_report_screen.h"

#include <memory>

namespace reports {

// The reports' view of the stock adjustments of the period with their value impact, which
// stays masked until the administrator session is unlocked. Owns its holder and closes it
// when it goes.
class StockAdjustmentHistoryScreen : public PagedReportScreen<StockAdjustmentHistoryCubit, StockAdjustmentHistoryRow> {
    Q_OBJECT
public:
    explicit StockAdjustmentHistoryScreen(std::shared_ptr<StockAdjustmentHistoryCubit> cubit,
                                          QWidget* parent = nullptr);

protected:
    void render() override;
};

}  // namespace reports
