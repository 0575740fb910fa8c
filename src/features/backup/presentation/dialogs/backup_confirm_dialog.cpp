#include "features/backup/presentation/dialogs/backup_confirm_dialog.h"

#include "core/dialogs/app_confirm_dialog.h"
#include "core/dialogs/dialog_utils.h"
#include "core/localization/localization.h"
#include "core/theme/app_theme.h"

#include <QPushButton>
#include <QWidget>

namespace backup {

QCoro::Task<bool> BackupConfirmDialog::show(QWidget* context, QString title, QString message, QString confirmLabel) {
    auto* dialog = new AppConfirmDialog(AppConfirmDialog::Options{.title = std::move(title),
                                                                  .message = std::move(message),
                                                                  .onConfirm = {},
                                                                  .icon = QStringLiteral("backup"),
                                                                  .iconColor = QColor::fromRgba(0xFFBA1A1A),
                                                                  .iconBackgroundColor = QColor(0xBA, 0x1A, 0x1A, 0x1A),
                                                                  .confirmLabel = std::move(confirmLabel),
                                                                  .followsTheme = true},
                                        context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("BackupConfirmDialog"));
    dialog->setBarrierDismissible(true);
    auto answer = awaitDialog(dialog);
    const int code = co_await answer;
    co_return code == QDialog::Accepted;
}

QCoro::Task<> BackupConfirmDialog::showResult(QWidget* context, QString title, QString message, bool succeeded) {
    const QColor color = succeeded ? AppTheme::colors().success : AppTheme::colors().error;
    QColor badge = color;
    badge.setAlphaF(0.12f);
    auto* dialog = new AppConfirmDialog(
        AppConfirmDialog::Options{.title = std::move(title),
                                  .message = std::move(message),
                                  .onConfirm = {},
                                  .icon = succeeded ? QStringLiteral("check_circle") : QStringLiteral("error_outline"),
                                  .iconColor = color,
                                  .iconBackgroundColor = badge,
                                  .confirmLabel = trKey("common.ok"),
                                  .followsTheme = true},
        context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("BackupResultDialog"));
    dialog->cancelButton()->hide();
    dialog->setBarrierDismissible(true);
    auto closed = awaitDialog(dialog);
    co_await closed;
}

}  // namespace backup
