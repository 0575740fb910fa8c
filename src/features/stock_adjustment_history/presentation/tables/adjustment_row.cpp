#include "features/stock_adjustment_history/presentation/tables/adjustment_row.h"

#include "core/localization/locale_texts.h"
#include "core/localization/localization.h"
#include "core/localization/user_names.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_label.h"
#include "features/stock_adjustment_history/presentation/tables/history_table_header.h"
#include "features/stock_adjustment_history/presentation/tables/reason_tag.h"
#include "features/stock_adjustment_history/presentation/tables/status_chip.h"
#include "features/stock_adjustment_history/presentation/widgets/history_format.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

namespace stock_adjustment_history {

namespace {

AppLabel* cell(const AppTextStyle& style, QWidget* parent) {
    auto* label = new AppLabel(QString(), style, parent);
    label->setToolTipMode(AppLabel::ToolTipMode::always);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// muted for zero, red below, primary above
ThemeColor figureColor(double value) {
    if (value < 0) return &AppThemeColors::error;
    if (value > 0) return &AppThemeColors::primary;
    return &AppThemeColors::onSurfaceMuted;
}

// Keeps a cell at its column's share even when its content would ask for more.
QWidget* holder(QWidget* content, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    layout->addStretch(0);
    box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return box;
}

}  // namespace

AdjustmentRow::AdjustmentRow(QWidget* parent) : QWidget(parent) {
    setFixedHeight(kHeight);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kHistoryRowPadding, 0, kHistoryRowPadding, 1);
    row->setSpacing(kHistoryCellSpacing);
    const AppTextStyle body = AppTextStyles::bodySmall();
    idLabel_ = cell(AppTextStyles::mono().withWeight(500), this);
    time_ = cell(body, this);
    reason_ = new ReasonTag(this);
    products_ = cell(body, this);
    quantity_ = cell(body.withWeight(600), this);
    value_ = cell(body.withWeight(600), this);
    value_->setAlignment(Qt::AlignHCenter);
    createdBy_ = cell(body, this);
    status_ = new StatusChip(AdjustmentStatus::draft, true, this);
    QWidget* cells[] = {idLabel_, time_,      holder(reason_, this), products_, quantity_,
                        value_,   createdBy_, holder(status_, this)};
    for (int i = 0; i < 8; ++i) row->addWidget(cells[i], kHistoryColumnFlex[i], Qt::AlignVCenter);
}

void AdjustmentRow::setAdjustment(const AdjustmentModel& a, bool selected) {
    id_ = a.id;
    selected_ = selected;
    idLabel_->setText(a.shownNumber());
    idLabel_->setColor(selected ? &AppThemeColors::primary : &AppThemeColors::onBackground);
    time_->setText(formatAdjustmentTime(a.createdAt));
    reason_->setReason(a);
    products_->setText(trPlural("stockAdjustments.skusCountLabel", a.productCount()));
    const qint64 q = a.qtyChange();
    quantity_->setText(formatQuantityChange(q));
    quantity_->setColor(figureColor(static_cast<double>(q)));
    value_->setText(formatValueChange(a.totalInventoryValueChange));
    value_->setColor(figureColor(a.totalInventoryValueChange));
    createdBy_->setText(UserNames::shown(a.createdBy));
    status_->setStatus(a.status);
    update();
}

QStringList AdjustmentRow::cellTexts() const {
    return {idLabel_->text(),  time_->text(),  reason_->labelView()->text(), products_->text(),
            quantity_->text(), value_->text(), createdBy_->text(),           status_->text()};
}

void AdjustmentRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const AppThemeColors& colors = AppTheme::colors();
    if (selected_) {
        painter.fillRect(rect(), withOpacity(colors.primaryContainer, 0.08));
        const int x = layoutDirection() == Qt::RightToLeft ? width() - 3 : 0;
        painter.fillRect(QRect(x, 0, 3, height()), colors.primary);
    } else if (hovered_) {
        painter.fillRect(rect(), colors.tableRowHover);
    }
    painter.fillRect(QRect(0, height() - 1, width(), 1), colors.outlineVariant);
}

void AdjustmentRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
    QWidget::mouseReleaseEvent(event);
}

void AdjustmentRow::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QWidget::enterEvent(event);
}

void AdjustmentRow::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QWidget::leaveEvent(event);
}

}  // namespace stock_adjustment_history
