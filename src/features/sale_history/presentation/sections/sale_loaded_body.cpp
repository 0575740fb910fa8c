#include "features/sale_history/presentation/sections/sale_loaded_body.h"

#include "core/navigation/home_cubit.h"
#include "features/sale_history/presentation/cubit/sales_history_cubit.h"
#include "features/sale_history/presentation/dialogs/sale_details_dialog.h"
#include "features/sale_history/presentation/sections/sale_details_panel.h"
#include "features/sale_history/presentation/tables/sales_table.h"
#include "features/sale_history/presentation/widgets/sales_filters_bar.h"
#include "features/sale_history/presentation/widgets/sales_summary_section.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace sale_history {

namespace {

SalesTable::Data tableData(const SalesHistoryLoaded& state) {
    SalesTable::Data data;
    data.sales = state.pagedSales();
    if (state.selectedSale) data.selectedSaleId = state.selectedSale->saleId;
    data.sortColumn = state.sortColumn;
    data.sortDirection = state.sortDirection;
    data.totalSales = state.totalSales;
    data.currentPage = state.currentPage;
    data.totalPages = state.totalPages();
    data.pageSize = state.pageSize;
    data.countPending = state.figuresPending;
    return data;
}

}  // namespace

SaleLoadedBody::SaleLoadedBody(const SalesHistoryLoaded& state, std::shared_ptr<SalesHistoryCubit> cubit,
                               std::shared_ptr<HomeCubit> home, QWidget* parent)
    : QWidget(parent), cubit_(std::move(cubit)), state_(state) {
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(8);
    main_ = new QWidget(this);
    auto* column = new QVBoxLayout(main_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    summary_ = new SalesSummarySection(state.summary, main_);
    summary_->setSummary(state.summary, state.figuresPending);
    column->addWidget(summary_);
    bar_ = new SalesFiltersBar(cubit_, state.filters, main_);
    column->addWidget(bar_);
    table_ = new SalesTable(cubit_, main_);
    table_->setData(tableData(state));
    column->addWidget(table_, 1);
    row_->addWidget(main_, 9);

    if (home && home->state().action == PageAction::selectSale && home->state().sale) {
        // After the first frame, as the shell's shortcut is meant to open on a shown page.
        QTimer::singleShot(0, this, [this, home, sale = *home->state().sale] {
            cubit_->selectSale(sale);
            home->clearAction();
        });
    }
}

SaleDetailsPanel* SaleLoadedBody::panel() const { return panel_.data(); }

void SaleLoadedBody::setState(const SalesHistoryLoaded& state) {
    state_ = state;
    summary_->setSummary(state.summary, state.figuresPending);
    bar_->setFilters(state.filters);
    table_->setData(tableData(state));
    if (wide_) {
        showPanel();
        return;
    }
    if (!state.selectedSale) {
        dialogSaleId_.reset();
    } else if (dialogSaleId_ != state.selectedSale->saleId) {
        dialogSaleId_ = state.selectedSale->saleId;
        openDialog(*state.selectedSale);
    }
}

RefundSale SaleLoadedBody::refunder() const {
    auto cubit = cubit_;
    return [cubit](QString saleId, QList<SaleRefundPart> parts, QString reason) {
        return cubit->refundLines(std::move(saleId), std::move(parts), std::move(reason));
    };
}

QCoro::Task<> SaleLoadedBody::openDialog(SaleModel sale) {
    QPointer<SaleLoadedBody> self(this);
    auto cubit = cubit_;
    auto shown = SaleDetailsDialog::show(this, std::move(sale), refunder());
    co_await shown;
    if (!self) co_return;
    cubit->clearSelection();
    self->dialogSaleId_.reset();
}

void SaleLoadedBody::showPanel() {
    const std::optional<SaleModel>& selected = state_.selectedSale;
    if (panel_ && (!selected || panel_->saleId() != selected->saleId)) {
        // The panel's own close button may be what cleared the selection.
        panel_->hide();
        panel_->deleteLater();
        panel_ = nullptr;
    }
    if (selected && !panel_) {
        auto cubit = cubit_;
        panel_ = new SaleDetailsPanel(
            *selected, [cubit] { cubit->clearSelection(); }, refunder(), this);
        row_->addWidget(panel_, 5);
    }
    // Without a panel the main column takes the whole width.
    row_->setStretch(0, panel_ ? 9 : 1);
}

void SaleLoadedBody::arrange() {
    const bool wide = width() >= kPanelBreakpoint;
    if (wide == wide_ && (wide || !panel_)) return;
    wide_ = wide;
    if (wide_) {
        showPanel();
    } else if (panel_) {
        panel_->hide();
        panel_->deleteLater();
        panel_ = nullptr;
        row_->setStretch(0, 1);
    }
}

void SaleLoadedBody::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

}  // namespace sale_history
