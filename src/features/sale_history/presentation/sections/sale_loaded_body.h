#pragma once

#include "features/sale_history/presentation/cubit/sales_history_state.h"
#include "features/sale_history/presentation/widgets/sale_refund_action.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class HomeCubit;
class QHBoxLayout;

namespace sale_history {

class SaleDetailsPanel;
class SalesFiltersBar;
class SalesHistoryCubit;
class SalesSummarySection;
class SalesTable;

// Summary, filters and table, with the selected sale's details: a panel beside them from
// 1200 wide, else a dialog whose closing clears the selection. Performs the home shell's
// pending selectSale once, after it is first shown.
class SaleLoadedBody : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPanelBreakpoint = 1200;

    SaleLoadedBody(const SalesHistoryLoaded& state, std::shared_ptr<SalesHistoryCubit> cubit,
                   std::shared_ptr<HomeCubit> home, QWidget* parent = nullptr);

    void setState(const SalesHistoryLoaded& state);

    bool isWide() const { return wide_; }
    SalesSummarySection* summary() const { return summary_; }
    SalesFiltersBar* filtersBar() const { return bar_; }
    SalesTable* table() const { return table_; }
    SaleDetailsPanel* panel() const;
    // The sale whose dialog is open, if any.
    std::optional<QString> openDialogSaleId() const { return dialogSaleId_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Refunds through the page's state holder.
    RefundSale refunder() const;
    void arrange();
    void showPanel();
    QCoro::Task<> openDialog(SaleModel sale);

    std::shared_ptr<SalesHistoryCubit> cubit_;
    SalesHistoryLoaded state_;
    QHBoxLayout* row_;
    QWidget* main_;
    SalesSummarySection* summary_;
    SalesFiltersBar* bar_;
    SalesTable* table_;
    QPointer<SaleDetailsPanel> panel_;
    std::optional<QString> dialogSaleId_;
    bool wide_ = false;
};

}  // namespace sale_history
