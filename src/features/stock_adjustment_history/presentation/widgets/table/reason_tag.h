#pragma once

#include "features/stock_adjustment_history/data/models/adjustment_reason.h"

#include <QWidget>

class AppLabel;
class MaterialIconView;

namespace AdjustmentHistory {

// A reason's fixed icon and colour beside its label.
class ReasonTag : public QWidget {
    Q_OBJECT
public:
    explicit ReasonTag(AdjustmentReason reason, QWidget* parent = nullptr);
    void setReason(AdjustmentReason reason);
    AdjustmentReason reason() const { return reason_; }
    AppLabel* labelView() const { return label_; }

private:
    AdjustmentReason reason_;
    MaterialIconView* icon_;
    AppLabel* label_;
};

}  // namespace AdjustmentHistory
