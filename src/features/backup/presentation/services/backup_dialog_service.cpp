#include "features/backup/presentation/services/backup_dialog_service.h"

#include <QCoro/QCoroSignal>
#include <QFileDialog>
#include <QPointer>

namespace backup {

namespace {

// Opens the dialog and answers its first chosen path once it closes.
QCoro::Task<std::optional<QString>> answerOf(QFileDialog* dialog, bool modal) {
    QPointer<QFileDialog> guard(dialog);
    if (modal)
        dialog->open();
    else
        dialog->show();
    const int code = co_await qCoro(dialog, &QDialog::finished);
    if (!guard) co_return std::nullopt;
    const QStringList files = guard->selectedFiles();
    guard->deleteLater();
    if (code != QDialog::Accepted || files.isEmpty() || files.first().isEmpty()) co_return std::nullopt;
    co_return files.first();
}

}  // namespace

QCoro::Task<std::optional<QString>> BackupDialogService::pickDatabaseFile(QWidget* parent) {
    auto* dialog = new QFileDialog(parent, QStringLiteral("Select Database Backup"));
    dialog->setObjectName(QStringLiteral("pickDatabaseFile"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("Database backups (*.db *.gz)"));
    auto answer = answerOf(dialog, true);
    co_return co_await answer;
}

QCoro::Task<std::optional<QString>> BackupDialogService::pickExportDestination(QWidget* parent, QString suggestedName) {
    auto* dialog = new QFileDialog(parent, QStringLiteral("Export Database"));
    dialog->setObjectName(QStringLiteral("pickExportDestination"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(QStringLiteral("Database (*.db)"));
    dialog->setDefaultSuffix(QStringLiteral("db"));
    dialog->selectFile(suggestedName);
    auto answer = answerOf(dialog, true);
    co_return co_await answer;
}

QCoro::Task<std::optional<QString>> BackupDialogService::pickFolder(QWidget* parent, QString start) {
    auto* dialog = new QFileDialog(parent, QStringLiteral("Select Backup Folder"), start);
    dialog->setObjectName(QStringLiteral("pickFolder"));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setWindowModality(Qt::NonModal);
    auto answer = answerOf(dialog, false);
    co_return co_await answer;
}

}  // namespace backup
