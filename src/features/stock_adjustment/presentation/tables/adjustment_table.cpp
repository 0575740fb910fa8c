#include "features/stock_adjustment/presentation/tables/adjustment_table.h"

#include "core/localization/localization.h"
#include "core/widgets/app_label.h"
#include "features/stock_adjustment/presentation/cubit/stock_adjustment_cubit.h"
#include "features/stock_adjustment/presentation/tables/adjustment_quantity_field.h"
#include "features/stock_adjustment/presentation/tables/adjustment_row.h"
#include "features/stock_adjustment/presentation/widgets/empty_state.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/widgets/app_scroll_behavior.h"
#include "features/stock_adjustment/presentation/widgets/box.h"

namespace stock_adjustment {

namespace {
const char* const kHeaderKeys[] = {nullptr,
                                   "stockAdjustments.form.colProductDetails",
                                   "stockAdjustments.form.colCurrent",
                                   "stockAdjustments.colAdjustment",
                                   "stockAdjustments.colNewStock",
                                   "stockAdjustments.form.colValueImpact",
                                   nullptr};
}

AdjustmentTableHeader::AdjustmentTableHeader(QWidget* parent) : QWidget(parent) {
    setFixedHeight(36);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 1);
    layout->setSpacing(0);
    QList<QWidget*> cells;
    for (int i = 0; i < 7; ++i) {
        if (i == 6) {
            cells << nullptr;
            continue;
        }
        auto* label = new AppLabel({}, AppTextStyles::caption(), this);
        label->setColor(&AppThemeColors::onSurfaceVariant);
        labels_ << label;
        cells << label;
    }
    addTableCells(layout, cells, {});
    retranslate();
}

void AdjustmentTableHeader::retranslate() {
    labels_[0]->setText(QStringLiteral("#"));
    for (int i = 1; i < labels_.size(); ++i) labels_[i]->setText(trKey(kHeaderKeys[i]));
}

void AdjustmentTableHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const auto& c = AppTheme::colors();
    painter.fillRect(rect(), c.surfaceContainer);
    painter.fillRect(QRect(0, height() - 1, width(), 1), c.outlineVariant);
}

AdjustmentTable::AdjustmentTable(std::shared_ptr<StockAdjustmentCubit> cubit, QWidget* parent)
    : DecoratedBox(
          [](const DecoratedBox&) {
              const auto& c = AppTheme::colors();
              return box(c.surface, c.outlineVariant, 8);
          },
          parent),
      cubit_(std::move(cubit)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    scroll_ = makeScrollArea(Qt::Horizontal, this);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    content_ = new QWidget;
    content_->setMinimumWidth(kMinContentWidth);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new AdjustmentTableHeader(content_);
    column->addWidget(header_);
    empty_ = new EmptyState(QStringLiteral("inventory_2"), {}, {}, content_);
    empty_->setFixedHeight(200);
    column->addWidget(empty_);
    rowsLayout_ = new QVBoxLayout;
    rowsLayout_->setContentsMargins(0, 4, 0, 4);
    rowsLayout_->setSpacing(8);
    column->addLayout(rowsLayout_);
    column->addStretch(1);
    scroll_->setWidget(content_);
    makeScrollAreaTransparent(scroll_);
    outer->addWidget(scroll_);
    connect(cubit_.get(), &CubitBase::stateChanged, this, [this] { render(); });
    render();
}

void AdjustmentTable::render() {
    const auto* loaded = std::get_if<StockAdjustmentLoaded>(&cubit_->state());
    setVisible(loaded != nullptr);
    if (!loaded) return;
    header_->retranslate();
    empty_->setTexts(trKey("stockAdjustments.form.emptyTitle"), trKey("stockAdjustments.form.emptySubtitle"));
    const auto& items = loaded->adjustment.items;
    empty_->setVisible(items.isEmpty());
    while (rows_.size() > size_t(items.size())) {
        AdjustmentRow* row = rows_.back();
        rows_.pop_back();
        row->detach();
        rowsLayout_->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    for (int i = 0; i < items.size(); ++i) {
        const auto& item = items[i];
        const bool selected = loaded->selectedRowId == item.id;
        if (size_t(i) < rows_.size()) {
            rows_[size_t(i)]->setData(i, item, selected);
            continue;
        }
        // Callbacks find the line at this position when they fire.
        auto lineId = [this, i]() -> QString {
            const auto* now = std::get_if<StockAdjustmentLoaded>(&cubit_->state());
            return now && i < now->adjustment.items.size() ? now->adjustment.items[i].id : QString();
        };
        AdjustmentRow::Callbacks callbacks{
            .onTap = [this, lineId] { cubit_->selectRow(lineId()); },
            .onQuantityChanged = [this, lineId](qint64 q) { cubit_->updateAdjustmentQty(lineId(), q); },
            .onRemove = [this, lineId] { cubit_->removeProduct(lineId()); },
            .onQuantityEntered = [this] { Q_EMIT quantityEntered(); }};
        auto* row = new AdjustmentRow(i, item, selected, std::move(callbacks), content_);
        rows_.push_back(row);
        rowsLayout_->addWidget(row);
    }
    fitHeight();
}

AdjustmentQuantityField* AdjustmentTable::commitTypedQuantities() {
    AdjustmentQuantityField* refused = nullptr;
    // A taken quantity redraws the rows in place; none is added or removed.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        AdjustmentQuantityField* field = rows_[i]->quantityField();
        if (!field->commit() && !refused) refused = field;
    }
    return refused;
}

void AdjustmentTable::resizeEvent(QResizeEvent* event) {
    DecoratedBox::resizeEvent(event);
    fitHeight();
}

// The page scrolls the table vertically; the table itself only sideways.
void AdjustmentTable::fitHeight() {
    content_->adjustSize();
    int height = content_->layout()->sizeHint().height();
    if (width() - 2 < kMinContentWidth) height += scroll_->horizontalScrollBar()->sizeHint().height();
    scroll_->setFixedHeight(height);
}

}  // namespace stock_adjustment
