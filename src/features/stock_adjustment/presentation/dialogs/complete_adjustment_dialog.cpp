#include "features/stock_adjustment/presentation/dialogs/complete_adjustment_dialog.h"

#include "core/localization/localization.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/decorated_box.h"
#include "core/widgets/material_icon_view.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "features/stock_adjustment/presentation/widgets/box.h"

namespace stock_adjustment {

CompleteAdjustmentDialog::CompleteAdjustmentDialog(std::function<void()> onCancel, std::function<void()> onConfirm,
                                                   QWidget* parent)
    : AppDialog(parent), onCancel_(std::move(onCancel)), onConfirm_(std::move(onConfirm)) {
    setBarrierDismissible(false);
    setMinCardWidth(380);
    setMaxCardWidth(420);
    auto* column = new QVBoxLayout(card());
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(20);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    auto* iconBox = new DecoratedBox(
        [](const DecoratedBox&) { return box(withOpacity(AppTheme::colors().primary, 0.1), QColor(), 8); }, card());
    auto* iconLayout = new QHBoxLayout(iconBox);
    iconLayout->setContentsMargins(8, 8, 8, 8);
    iconLayout->addWidget(new MaterialIconView(QStringLiteral("task_alt"), 32, &AppThemeColors::primary, iconBox));
    titleRow->addWidget(iconBox, 0, Qt::AlignVCenter);
    auto* title = new AppLabel(trKey("stockAdjustments.form.completeDialogTitle"), AppTextStyles::title(), card());
    title->setMaxLines(0);
    titleRow->addWidget(title, 1, Qt::AlignVCenter);
    column->addLayout(titleRow);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    auto* cancel = new SecondaryButton(trKey("common.cancel"), [this] { press(onCancel_); });
    cancel_ = cancel;
    buttons->addWidget(cancel);
    confirm_ = new PrimaryButton(
        trKey("stockAdjustments.form.completeAdjustment"), [this] { press(onConfirm_); }, QStringLiteral("task_alt"));
    buttons->addWidget(confirm_);
    column->addLayout(buttons);
}

void CompleteAdjustmentDialog::press(const std::function<void()>& action) {
    // A second press before the dialog has gone would start a second completion.
    if (pressed_) return;
    pressed_ = true;
    if (action) action();
}

}  // namespace stock_adjustment
