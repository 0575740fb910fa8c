#include "features/stock_adjustment_history/presentation/widgets/table/reason_tag.h"

#include "core/widgets/app_label.h"
#include "core/widgets/material_icon_view.h"
#include "features/stock_adjustment_history/presentation/widgets/history_format.h"

#include <QHBoxLayout>

namespace AdjustmentHistory {

ReasonTag::ReasonTag(AdjustmentReason reason, QWidget* parent) : QWidget(parent), reason_(reason) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    icon_ = new MaterialIconView(reasonIcon(reason), 20, reasonColor(reason), this);
    row->addWidget(icon_);
    label_ = new AppLabel(label(reason), AppTextStyles::bodySmall().withWeight(500), this);
    label_->setToolTipMode(AppLabel::ToolTipMode::always);
    row->addWidget(label_, 1);
    setReason(reason);
}

void ReasonTag::setReason(AdjustmentReason reason) {
    reason_ = reason;
    icon_->setIcon(reasonIcon(reason));
    icon_->setColor(reasonColor(reason));
    label_->setText(label(reason));
    label_->setColor(reasonColor(reason));
}

}  // namespace AdjustmentHistory
