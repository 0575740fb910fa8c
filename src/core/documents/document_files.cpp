#include "core/documents/document_files.h"

#include "core/documents/report_export_service.h"
#include "core/localization/bidi_text.h"
#include "core/localization/localization.h"
#include "core/widgets/app_snack_bar.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>

#include <filesystem>
#include <system_error>

AtomicDocumentFile::AtomicDocumentFile(QString target) : target_(std::move(target)) {
    const QFileInfo info(target_);
    if (info.isDir()) throw ReportExportError(QStringLiteral("%1 is a folder").arg(target_).toStdString());
    QTemporaryFile part(info.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX.part").arg(info.fileName())));
    part.setAutoRemove(false);
    if (!part.open()) throw ReportExportError(part.errorString().toStdString());
    part_ = part.fileName();
    part.close();
    // A document is an ordinary file, not a private temporary one.
    QFile::setPermissions(
        part_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

AtomicDocumentFile::~AtomicDocumentFile() {
    if (!committed_ && !part_.isEmpty()) QFile::remove(part_);
}

void AtomicDocumentFile::commit() {
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(part_).toStdString(), QFile::encodeName(target_).toStdString(), error);
    if (error) throw ReportExportError(error.message());
    committed_ = true;
}

namespace Documents {

namespace {
std::function<void(const QString&)>& folderOpener() {
    static std::function<void(const QString&)> instance;
    return instance;
}
}  // namespace

void setFolderOpener(std::function<void(const QString& folder)> opener) { folderOpener() = std::move(opener); }

void openFolder(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    if (folderOpener()) {
        folderOpener()(folder);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

QString defaultFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QFileInfo folder(documents);
    if (!documents.isEmpty() && folder.isDir() && folder.isWritable()) return documents;
    return QDir::homePath();
}

QString safeFileName(const QString& text) {
    static const QRegularExpression unsafe(QStringLiteral("[/\\\\:*?\"<>|.\\x{0000}-\\x{001F}]"));
    QString name = QString(text).replace(unsafe, QStringLiteral("-")).simplified();
    return name.isEmpty() ? QStringLiteral("document") : name;
}

QString savedText(const QString& path) {
    return trKey("documents.savedTo",
                 {{QStringLiteral("path"), BidiText::leftToRight(QDir::toNativeSeparators(path))}});
}

void showSaved(QWidget* context, const QString& path) {
    AppSnackBar::showSuccessWithAction(
        context, savedText(path), trKey("documents.openFolder"), [path] { openFolder(path); }, kSavedMessageMs);
}

}  // namespace Documents
