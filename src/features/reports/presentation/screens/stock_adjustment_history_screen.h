#pragma once

#include "features/reports/presentation/screens/report_screen.h"

#include "features/reports/data/models/stock_adjustment_history_model.h"

#include <memory>

namespace reports {

template <typename T>
class ReportDataTable;
class ReportFilterBar;
class ReportPaginationBar;
class ReportSummaryCards;
class ReportWorkspace;
class StockAdjustmentHistoryCubit;

// The reports' view of the stock adjustments of the period with their value impact, which
// stays masked until the administrator session is unlocked. Owns its holder and closes it
// when it goes.
class StockAdjustmentHistoryScreen : public ReportScreen {
    Q_OBJECT
public:
    explicit StockAdjustmentHistoryScreen(std::shared_ptr<StockAdjustmentHistoryCubit> cubit, QWidget* parent = nullptr);
    ~StockAdjustmentHistoryScreen() override;

    StockAdjustmentHistoryCubit* cubit() const { return cubit_.get(); }
    ReportWorkspace* workspace() const { return workspace_; }
    ReportFilterBar* filterBar() const { return filterBar_; }
    ReportSummaryCards* summaryCards() const { return cards_; }
    ReportDataTable<StockAdjustmentHistoryRow>* table() const { return table_; }
    ReportPaginationBar* pagination() const { return pagination_; }

protected:
    void render() override;

private:
    std::shared_ptr<StockAdjustmentHistoryCubit> cubit_;
    ReportWorkspace* workspace_ = nullptr;
    ReportFilterBar* filterBar_ = nullptr;
    ReportSummaryCards* cards_ = nullptr;
    ReportDataTable<StockAdjustmentHistoryRow>* table_ = nullptr;
    ReportPaginationBar* pagination_ = nullptr;
};

}  // namespace reports
