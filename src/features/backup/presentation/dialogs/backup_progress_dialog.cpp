#include "features/backup/presentation/dialogs/backup_progress_dialog.h"

#include "core/widgets/app_label.h"
#include "core/widgets/progress_spinner.h"

#include <QHBoxLayout>
#include <QPointer>

namespace backup {

namespace {
bool openFlag = false;
QPointer<BackupProgressDialog>& openDialog() {
    static QPointer<BackupProgressDialog> dialog;
    return dialog;
}
}  // namespace

BackupProgressDialog::BackupProgressDialog(const QString& message, QWidget* parent)
    : AppDialog(parent), message_(new AppLabel(message, AppTextStyles::body().withWeight(500))) {
    setObjectName(QStringLiteral("BackupProgressDialog"));
    setBarrierDismissible(false);
    setMaxCardWidth(420);
    message_->setColor(AppThemeColors::Role(&AppThemeColors::onSurface));
    message_->setMaxLines(2);
    auto* row = new QHBoxLayout(card());
    row->setContentsMargins(24, 24, 24, 24);
    row->setSpacing(16);
    row->addWidget(new ProgressSpinner(28, 3, AppThemeColors::Role(&AppThemeColors::primary)));
    row->addWidget(message_, 1);
}

void BackupProgressDialog::show(QWidget* context, const QString& message) {
    // A dialog that went away with its window no longer counts as open.
    if (isOpen()) return;
    openFlag = true;
    auto* dialog = new BackupProgressDialog(message, context ? context->window() : nullptr);
    openDialog() = dialog;
    dialog->open();
}

void BackupProgressDialog::dismiss(QWidget*) {
    if (!openFlag) return;
    openFlag = false;
    if (BackupProgressDialog* dialog = openDialog()) {
        dialog->closing_ = true;
        dialog->accept();
        dialog->deleteLater();
    }
    openDialog() = nullptr;
}

bool BackupProgressDialog::isOpen() { return openFlag && openDialog(); }

BackupProgressDialog* BackupProgressDialog::current() { return openDialog(); }

void BackupProgressDialog::reject() {
    // Only dismiss() closes it.
    if (closing_) AppDialog::reject();
}

}  // namespace backup
