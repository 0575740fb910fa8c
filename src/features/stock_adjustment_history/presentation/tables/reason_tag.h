#pragma once

#include "features/stock_adjustment_history/data/models/adjustment_model.h"

#include <QWidget>

class AppLabel;
class MaterialIconView;

namespace stock_adjustment_history {

// A reason's fixed icon and colour beside its label; a reason this build does not know
// shows its stored text with the icon and colour of "other".
class ReasonTag : public QWidget {
    Q_OBJECT
public:
    explicit ReasonTag(QWidget* parent = nullptr);
    void setReason(const AdjustmentModel& adjustment);
    std::optional<AdjustmentReason> reason() const { return reason_; }
    AppLabel* labelView() const { return label_; }

private:
    std::optional<AdjustmentReason> reason_;
    MaterialIconView* icon_;
    AppLabel* label_;
};

}  // namespace stock_adjustment_history
