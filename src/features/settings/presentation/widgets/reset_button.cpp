#include "features/settings/presentation/widgets/reset_button.h"

#include "core/dialogs/app_confirm_dialog.h"
#include "core/dialogs/dialog_utils.h"
#include "core/localization/localization.h"
#include "core/widgets/app_button.h"

#include <QHBoxLayout>
#include <QPointer>

namespace settings {

ResetButton::ResetButton(std::function<void()> onPressed, QWidget* parent)
    : QWidget(parent), onPressed_(std::move(onPressed)) {
    button_ = new SecondaryButton(
        trKey("settings.page.resetDefaults"), [this] { confirm(); }, QStringLiteral("restart_alt"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(button_);
}

QCoro::Task<> ResetButton::confirm() {
    QPointer<ResetButton> self(this);
    auto* dialog = new AppConfirmDialog(AppConfirmDialog::Options{.title = trKey("settings.page.resetTitle"),
                                                                  .message = trKey("settings.page.resetMessage"),
                                                                  .onConfirm = {},
                                                                  .icon = QStringLiteral("restart_alt"),
                                                                  .iconColor = QColor::fromRgba(0xFF0041C8),
                                                                  .iconBackgroundColor = QColor(0x00, 0x41, 0xC8, 0x1A),
                                                                  .confirmLabel = trKey("settings.page.resetConfirm")},
                                        window());
    auto answer = awaitDialog(dialog);
    const int code = co_await answer;
    if (code != QDialog::Accepted || !self || !self->onPressed_) co_return;
    self->onPressed_();
}

}  // namespace settings
