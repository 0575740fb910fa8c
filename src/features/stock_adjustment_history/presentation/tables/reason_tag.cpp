#include "features/stock_adjustment_history/presentation/tables/reason_tag.h"

#include "core/widgets/app_label.h"
#include "core/widgets/material_icon_view.h"
#include "features/stock_adjustment_history/presentation/widgets/history_format.h"

#include <QHBoxLayout>

namespace stock_adjustment_history {

ReasonTag::ReasonTag(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    icon_ = new MaterialIconView(reasonIcon(AdjustmentReason::other), 20, reasonColor(AdjustmentReason::other), this);
    row->addWidget(icon_);
    label_ = new AppLabel(label(AdjustmentReason::other), AppTextStyles::bodySmall().withWeight(500), this);
    label_->setToolTipMode(AppLabel::ToolTipMode::always);
    row->addWidget(label_, 1);
    setReason(AdjustmentModel{});
}

void ReasonTag::setReason(const AdjustmentModel& adjustment) {
    reason_ = adjustment.reason;
    const AdjustmentReason look = reason_.value_or(AdjustmentReason::other);
    icon_->setIcon(reasonIcon(look));
    icon_->setColor(reasonColor(look));
    label_->setText(reasonLabel(adjustment));
    label_->setColor(reasonColor(look));
}

}  // namespace stock_adjustment_history
