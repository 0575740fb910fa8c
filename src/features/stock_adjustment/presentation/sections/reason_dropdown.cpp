#include "features/stock_adjustment/presentation/sections/reason_dropdown.h"

#include "core/localization/localization.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QSignalBlocker>

namespace stock_adjustment {

ReasonDropdown::ReasonDropdown(std::optional<AdjustmentReason> reason, OnChanged onChanged, QWidget* parent)
    : QWidget(parent), onChanged_(std::move(onChanged)) {
    setFixedSize(220, 44);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    combo_ = new QComboBox(this);
    combo_->setMinimumHeight(44);
    combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    layout->addWidget(combo_);
    retranslate();
    setReason(reason);
    connect(combo_, &QComboBox::activated, this, [this](int index) { choose(index); });
}

void ReasonDropdown::retranslate() {
    const QSignalBlocker block(combo_);
    combo_->clear();
    combo_->setPlaceholderText(trKey("stockAdjustments.form.reasonHint"));
    combo_->addItem(trKey("stockAdjustments.form.noReason"));
    for (AdjustmentReason reason : kAdjustmentReasons)
        combo_->addItem(trKey("stockAdjustments.form.reasonPrefixed", {{QStringLiteral("reason"), label(reason)}}));
    setReason(reason_);
}

void ReasonDropdown::setReason(std::optional<AdjustmentReason> reason) {
    reason_ = reason;
    const QSignalBlocker block(combo_);
    // No reason shows the hint.
    combo_->setCurrentIndex(reason ? int(*reason) + 1 : -1);
    if (reason) combo_->setToolTip(combo_->currentText());
}

void ReasonDropdown::choose(int index) {
    if (index < 0 || index > int(kAdjustmentReasons.size())) return;
    const std::optional<AdjustmentReason> reason =
        index == 0 ? std::nullopt : std::optional<AdjustmentReason>(kAdjustmentReasons[size_t(index - 1)]);
    if (onChanged_) onChanged_(reason);
}

}  // namespace stock_adjustment
