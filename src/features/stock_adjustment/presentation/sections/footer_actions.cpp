#include "features/stock_adjustment/presentation/sections/footer_actions.h"

#include "core/localization/localization.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/keyboard_shortcut_chip.h"
#include "core/widgets/wrap_layout.h"
#include "features/stock_adjustment/presentation/cubit/stock_adjustment_cubit.h"

#include <QHBoxLayout>
#include <QPainter>

namespace stock_adjustment {

FooterActions::FooterActions(std::shared_ptr<StockAdjustmentCubit> cubit, std::function<void()> onComplete,
                             QWidget* parent)
    : QWidget(parent), cubit_(std::move(cubit)), onComplete_(std::move(onComplete)) {
    setMinimumHeight(56);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(12);

    auto* start = new QWidget(this);
    auto* wrap = new WrapLayout(start, 12, 8);
    wrap->setContentsMargins(0, 0, 0, 0);
    // DraftStatus
    auto* draft = new QWidget(start);
    auto* draftRow = new QHBoxLayout(draft);
    draftRow->setContentsMargins(0, 0, 0, 0);
    draftRow->setSpacing(8);
    draftRow->addWidget(new KeyboardShortcutChip(QStringLiteral("Ctrl+S"), false, draft));
    draftStatus_ = new AppLabel({}, AppTextStyles::bodySmall(), draft);
    draftStatus_->setToolTipMode(AppLabel::ToolTipMode::always);
    draftRow->addWidget(draftStatus_);
    wrap->addWidget(draft);
    auto* divider = new QWidget(start);
    divider->setFixedSize(1, 20);
    divider->setObjectName(QStringLiteral("footerDivider"));
    wrap->addWidget(divider);
    // DiscardDraftButton
    auto* discardBox = new QWidget(start);
    auto* discardRow = new QHBoxLayout(discardBox);
    discardRow->setContentsMargins(0, 0, 0, 0);
    discardRow->setSpacing(8);
    discardRow->addWidget(new KeyboardShortcutChip(QStringLiteral("Del"), false, discardBox));
    discard_ = new SecondaryButton({}, [this] { cubit_->discardDraft(); });
    discardRow->addWidget(discard_);
    wrap->addWidget(discardBox);
    row->addWidget(start, 1);

    // CompleteAdjustmentButton
    row->addWidget(new KeyboardShortcutChip(QStringLiteral("Ctrl+↵"), true, this));
    complete_ = new PrimaryButton(
        {},
        [this] {
            if (onComplete_) onComplete_();
        },
        QStringLiteral("task_alt"));
    row->addWidget(complete_);

    connect(cubit_.get(), &CubitBase::stateChanged, this, [this] { render(); });
    render();
}

void FooterActions::render() {
    const auto* loaded = std::get_if<StockAdjustmentLoaded>(&cubit_->state());
    setVisible(loaded != nullptr);
    if (!loaded) return;
    if (loaded->isDraftSaved) {
        draftStatus_->setText(trKey("stockAdjustments.form.draftSaved"));
        draftStatus_->setColor(&AppThemeColors::success);
    } else {
        draftStatus_->setText(trKey("stockAdjustments.form.unsavedChanges"));
        draftStatus_->setColor(&AppThemeColors::onSurfaceMuted);
    }
    discard_->setLabel(trKey("stockAdjustments.form.discardDraft"));
    complete_->setLabel(trKey("stockAdjustments.form.completeAdjustment"));
    complete_->setEnabled(!loaded->isSaving);
}

void FooterActions::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const auto& c = AppTheme::colors();
    painter.fillRect(rect(), c.surface);
    if (auto* divider = findChild<QWidget*>(QStringLiteral("footerDivider")))
        painter.fillRect(QRect(divider->mapTo(this, QPoint(0, 0)), divider->size()), c.outlineVariant);
}

}  // namespace stock_adjustment
