#include "features/backup/presentation/widgets/dialogs/backup_confirm_dialog.h"

#include "core/dialogs/app_confirm_dialog.h"
#include "core/dialogs/dialog_utils.h"

#include <QWidget>

namespace backup {

QCoro::Task<bool> BackupConfirmDialog::show(QWidget* context, QString title, QString message, QString confirmLabel) {
    auto* dialog = new AppConfirmDialog(AppConfirmDialog::Options{.title = std::move(title),
                                                                  .message = std::move(message),
                                                                  .onConfirm = {},
                                                                  .icon = QStringLiteral("backup"),
                                                                  .iconColor = QColor::fromRgba(0xFFBA1A1A),
                                                                  .iconBackgroundColor = QColor(0xBA, 0x1A, 0x1A, 0x1A),
                                                                  .confirmLabel = std::move(confirmLabel)},
                                        context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("BackupConfirmDialog"));
    dialog->setBarrierDismissible(true);
    auto answer = awaitDialog(dialog);
    const int code = co_await answer;
    co_return code == QDialog::Accepted;
}

}  // namespace backup
