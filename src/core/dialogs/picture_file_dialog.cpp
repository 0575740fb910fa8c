#include "core/dialogs/picture_file_dialog.h"

#include <QCoro/QCoroSignal>
#include <QFileDialog>
#include <QUrl>

QCoro::Task<std::optional<QString>> choosePictureFile(QWidget* parent, QString title, QString filter) {
    auto* dialog = new QFileDialog(parent, title, QString(), filter);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->open();
    const int code = co_await qCoro(dialog, &QDialog::finished);
    const QList<QUrl> urls = dialog->selectedUrls();
    dialog->deleteLater();
    if (code != QDialog::Accepted || urls.isEmpty() || !urls.first().isLocalFile()) co_return std::nullopt;
    co_return urls.first().toLocalFile();
}
