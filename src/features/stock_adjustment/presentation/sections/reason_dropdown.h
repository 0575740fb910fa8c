#pragma once

#include "features/stock_adjustment/data/models/adjustment_reason.h"

#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;

namespace stock_adjustment {

// "No reason" and then every reason in declaration order, in a 220 × 44 box.
class ReasonDropdown : public QWidget {
    Q_OBJECT
public:
    using OnChanged = std::function<void(std::optional<AdjustmentReason>)>;

    ReasonDropdown(std::optional<AdjustmentReason> reason, OnChanged onChanged, QWidget* parent = nullptr);

    void setReason(std::optional<AdjustmentReason> reason);
    void retranslate();
    QComboBox* comboBox() const { return combo_; }
    // Picks the entry at index (0: no reason), as the user does.
    void choose(int index);

private:
    QComboBox* combo_;
    OnChanged onChanged_;
    std::optional<AdjustmentReason> reason_;
};

}  // namespace stock_adjustment
