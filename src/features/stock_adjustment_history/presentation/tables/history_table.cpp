#include "features/stock_adjustment_history/presentation/tables/history_table.h"

#include "core/localization/localization.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_label.h"
#include "core/widgets/app_scroll_behavior.h"
#include "features/stock_adjustment_history/presentation/tables/adjustment_row.h"
#include "features/stock_adjustment_history/presentation/tables/history_table_header.h"

#include <QEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace stock_adjustment_history {

namespace {

class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), AppTheme::colors().outlineVariant); }
};

}  // namespace

HistoryRowsView::HistoryRowsView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(AdjustmentRow::kHeight / 2);
}

void HistoryRowsView::setRows(FilteredAdjustments rows, std::optional<QString> selectedId) {
    rows_ = std::move(rows);
    selectedId_ = std::move(selectedId);
    updateScrollRange();
    placeRows();
}

std::vector<AdjustmentRow*> HistoryRowsView::visibleRows() const {
    std::vector<AdjustmentRow*> shown;
    for (AdjustmentRow* row : pool_)
        if (!row->isHidden()) shown.push_back(row);
    std::sort(shown.begin(), shown.end(), [](AdjustmentRow* a, AdjustmentRow* b) { return a->y() < b->y(); });
    return shown;
}

AdjustmentRow* HistoryRowsView::showRow(std::size_t index) {
    if (index >= rows_.size()) return nullptr;
    const int top = static_cast<int>(index) * AdjustmentRow::kHeight;
    QScrollBar* bar = verticalScrollBar();
    if (top < bar->value())
        bar->setValue(top);
    else if (top + AdjustmentRow::kHeight > bar->value() + viewport()->height())
        bar->setValue(top + AdjustmentRow::kHeight - viewport()->height());
    placeRows();
    for (std::size_t i = 0; i < pool_.size(); ++i)
        if (!pool_[i]->isHidden() && shownIndex_[i] == index) return pool_[i];
    return nullptr;
}

void HistoryRowsView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
    placeRows();
}

void HistoryRowsView::scrollContentsBy(int, int) { placeRows(); }

bool HistoryRowsView::viewportEvent(QEvent* event) {
    // rows paint themselves; the viewport has nothing of its own
    if (event->type() == QEvent::Paint) return true;
    return QAbstractScrollArea::viewportEvent(event);
}

void HistoryRowsView::updateScrollRange() {
    const int total = static_cast<int>(rows_.size()) * AdjustmentRow::kHeight;
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    bar->setRange(0, qMax(0, total - viewport()->height()));
}

void HistoryRowsView::placeRows() {
    const int offset = verticalScrollBar()->value();
    const int height = viewport()->height();
    const int width = viewport()->width();
    const std::size_t first = static_cast<std::size_t>(offset / AdjustmentRow::kHeight);
    const std::size_t count = static_cast<std::size_t>(height / AdjustmentRow::kHeight + 2);
    while (pool_.size() < count) {
        auto* row = new AdjustmentRow(viewport());
        const std::size_t slot = pool_.size();
        row->setOnTap([this, slot] {
            if (slot < shownIndex_.size() && shownIndex_[slot] < rows_.size() && onTap_)
                onTap_(rows_[shownIndex_[slot]]);
        });
        pool_.push_back(row);
        shownIndex_.push_back(0);
    }
    for (std::size_t slot = 0; slot < pool_.size(); ++slot) {
        AdjustmentRow* row = pool_[slot];
        const std::size_t index = first + slot;
        if (slot >= count || index >= rows_.size()) {
            row->hide();
            continue;
        }
        const AdjustmentModel& adjustment = rows_[index];
        const bool selected = selectedId_ && *selectedId_ == adjustment.id;
        // a reused row that still shows the same adjustment is left as it is
        if (row->isHidden() || shownIndex_[slot] != index || row->adjustmentId() != adjustment.id ||
            row->isSelected() != selected || row->property("built").isNull())
            row->setAdjustment(adjustment, selected);
        row->setProperty("built", true);
        shownIndex_[slot] = index;
        row->setGeometry(0, static_cast<int>(index) * AdjustmentRow::kHeight - offset, width, AdjustmentRow::kHeight);
        row->show();
    }
}

HistoryTable::HistoryTable(QWidget* parent)
    : DecoratedBox(
          [](const DecoratedBox&) {
              BoxDecoration d;
              d.fill = AppTheme::colors().surfaceContainerLowest;
              d.border = AppTheme::colors().outlineVariant;
              d.radii = CornerRadii::all(12);
              return d;
          },
          parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    area_ = makeScrollArea(Qt::Horizontal, this);
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    content_ = new QWidget;
    content_->setMinimumWidth(kMinWidth);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new HistoryTableHeader(content_);
    column->addWidget(header_);
    column->addWidget(new Divider(content_));
    body_ = new QStackedWidget(content_);
    emptyResults_ = new QWidget(body_);
    emptyResults_->setObjectName(QStringLiteral("EmptyResults"));
    auto* emptyLayout = new QVBoxLayout(emptyResults_);
    emptyLayout->setContentsMargins(48, 0, 48, 0);
    emptyText_ = new AppLabel(trKey("stockAdjustments.noResults"), AppTextStyles::body(), emptyResults_);
    emptyText_->setColor(&AppThemeColors::onSurfaceMuted);
    emptyText_->setAlignment(Qt::AlignHCenter);
    emptyText_->setMaxLines(0);
    emptyLayout->addStretch(1);
    emptyLayout->addWidget(emptyText_);
    emptyLayout->addStretch(1);
    rowsView_ = new HistoryRowsView(body_);
    body_->addWidget(emptyResults_);
    body_->addWidget(rowsView_);
    column->addWidget(body_, 1);
    area_->setWidget(content_);
    makeScrollAreaTransparent(area_);
    outer->addWidget(area_);
}

void HistoryTable::setRows(FilteredAdjustments rows, std::optional<QString> selectedId) {
    const bool empty = rows.empty();
    rowsView_->setRows(std::move(rows), std::move(selectedId));
    body_->setCurrentWidget(empty ? emptyResults_ : static_cast<QWidget*>(rowsView_));
}

void HistoryTable::setOnTap(std::function<void(const AdjustmentModel&)> onTap) {
    rowsView_->setOnTap(std::move(onTap));
}

bool HistoryTable::showsEmptyResults() const { return body_->currentWidget() == emptyResults_; }

void HistoryTable::setEmptyText(const QString& text) { emptyText_->setText(text); }

QString HistoryTable::emptyText() const { return emptyText_->text(); }

}  // namespace stock_adjustment_history
