#include "features/stock_adjustment_history/presentation/screens/stock_adjustment_history_view.h"

#include "core/localization/localization.h"
#include "core/theme/app_theme.h"
#include "core/widgets/progress_spinner.h"
#include "features/stock_adjustment_history/presentation/dialogs/adjustment_details_dialog.h"
#include "features/stock_adjustment_history/presentation/screens/history_error_state.h"
#include "features/stock_adjustment_history/presentation/sections/adjustment_details_section.h"
#include "features/stock_adjustment_history/presentation/sections/filters_section.h"
#include "features/stock_adjustment_history/presentation/sections/history_header.h"
#include "features/stock_adjustment_history/presentation/tables/adjustment_table_section.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace stock_adjustment_history {

using Status = StockAdjustmentHistoryStatus;

StockAdjustmentHistoryView::StockAdjustmentHistoryView(std::shared_ptr<StockAdjustmentHistoryCubit> cubit,
                                                       std::function<void()> onCreate, QWidget* parent,
                                                       AdjustmentDetailsContent::ContinueEditing onContinueEditing)
    : QWidget(parent), onContinueEditing_(std::move(onContinueEditing)), cubit_(std::move(cubit)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    outer->addWidget(stack_);

    loading_ = new QWidget(stack_);
    auto* loadingLayout = new QVBoxLayout(loading_);
    spinner_ = new ProgressSpinner(36, 3.5, &AppThemeColors::primary, loading_);
    loadingLayout->addWidget(spinner_, 0, Qt::AlignCenter);
    stack_->addWidget(loading_);

    error_ = new ErrorState(
        QString(), [this] { cubit_->loadAdjustments(); }, stack_);
    stack_->addWidget(error_);

    content_ = new QWidget(stack_);
    auto* row = new QHBoxLayout(content_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    main_ = new QWidget(content_);
    auto* column = new QVBoxLayout(main_);
    column->setContentsMargins(16, 16, 16, 0);
    column->setSpacing(12);
    header_ = new HistoryHeader(cubit_, std::move(onCreate), main_);
    column->addWidget(header_);
    filters_ = new FiltersSection(cubit_, main_);
    column->addWidget(filters_);
    table_ = new AdjustmentTableSection(cubit_, main_);
    column->addWidget(table_, 1);
    row->addWidget(main_, 9);
    stack_->addWidget(content_);

    connect(cubit_.get(), &CubitBase::stateChanged, this, &StockAdjustmentHistoryView::render);
    render();
}

StockAdjustmentHistoryView::Shown StockAdjustmentHistoryView::shown() const {
    if (stack_->currentWidget() == loading_) return Shown::loading;
    if (stack_->currentWidget() == error_) return Shown::error;
    return Shown::content;
}

void StockAdjustmentHistoryView::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), AppTheme::colors().surface);
}

void StockAdjustmentHistoryView::render() {
    const StockAdjustmentHistoryState& state = cubit_->state();
    std::optional<QString> selection;
    if (state.selectedAdjustment) selection = state.selectedAdjustment->id;
    // filters rebuild their own views; only the phase and the selection matter here
    if (shownStatus_ == state.status && shownSelection_ == selection) return;
    const bool selectionChanged = !shownStatus_ || shownSelection_ != selection;
    shownStatus_ = state.status;
    shownSelection_ = selection;

    switch (state.status) {
    case Status::initial:
    case Status::loading: stack_->setCurrentWidget(loading_); break;
    case Status::error:
        error_->setMessage(state.error ? *state.error : trKey("stockAdjustments.genericErrorMessage"));
        stack_->setCurrentWidget(error_);
        break;
    case Status::loaded: stack_->setCurrentWidget(content_); break;
    }
    updatePanel();
    if (selectionChanged && state.selectedAdjustment && !isWide()) openDetailsDialog(*state.selectedAdjustment);
}

void StockAdjustmentHistoryView::updatePanel() {
    const auto& selected = cubit_->state().selectedAdjustment;
    const bool want = isWide() && selected.has_value();
    if (panel_ && (!want || panel_->adjustment().id != selected->id)) {
        panel_->hide();
        panel_->deleteLater();
        panel_ = nullptr;
    }
    if (want && !panel_) {
        panel_ = new AdjustmentDetailsSection(
            *selected, [this] { cubit_->clearSelection(); }, content_, onContinueEditing_);
        static_cast<QHBoxLayout*>(content_->layout())->addWidget(panel_, 5);
        panel_->show();
    }
}

void StockAdjustmentHistoryView::openDetailsDialog(const AdjustmentModel& adjustment) {
    if (dialog_) return;  // a dialog already shows; it clears the selection when it goes
    auto* dialog = new AdjustmentDetailsDialog(adjustment, this, onContinueEditing_);
    dialog_ = dialog;
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        if (dialog_ == dialog) dialog_ = nullptr;
        dialog->deleteLater();
        cubit_->clearSelection();
    });
    dialog->open();
}

void StockAdjustmentHistoryView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // widening while a dialog is open leaves the dialog; the panel follows the width
    updatePanel();
}

}  // namespace stock_adjustment_history
