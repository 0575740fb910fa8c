#pragma once

#include <QString>

#include <functional>

class QWidget;

// A document written beside its target under a temporary name and renamed over the target
// once whole: a failure or a cancel leaves the target as it was and no part file behind.
class AtomicDocumentFile {
public:
    // Throws ReportExportError when the target's folder cannot take a file.
    explicit AtomicDocumentFile(QString target);
    ~AtomicDocumentFile();
    AtomicDocumentFile(const AtomicDocumentFile&) = delete;
    AtomicDocumentFile& operator=(const AtomicDocumentFile&) = delete;

    const QString& target() const { return target_; }
    // Where the document is written until commit().
    const QString& partPath() const { return part_; }
    // Puts the part file in the target's place; throws ReportExportError.
    void commit();

private:
    QString target_;
    QString part_;
    bool committed_ = false;
};

namespace Documents {

// The message after a written document: where it went, with "Open folder".
void showSaved(QWidget* context, const QString& path);
// "Saved to <path>", the path kept left to right inside a right-to-left sentence.
QString savedText(const QString& path);
// Shows the folder that holds path in the system's file manager.
void openFolder(const QString& path);
// Replaces the file manager while set (tests); an empty function restores it.
void setFolderOpener(std::function<void(const QString& folder)> opener);

// The folder a document is proposed in: the user's documents folder when it exists and
// takes files, else the home folder.
QString defaultFolder();
// text as a file's name without its extension: the characters no file name may hold, and
// the dots a print dialog would take for an extension, become "-" (a period's
// "10/12/2026" gives "10-12-2026").
QString safeFileName(const QString& text);

// How long the saved message stays, long enough to reach its button.
inline constexpr int kSavedMessageMs = 8000;

}  // namespace Documents
