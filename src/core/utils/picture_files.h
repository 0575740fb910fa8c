#pragma once

#include <QString>
#include <QtGlobal>

// The name of a picture's copy: the epoch milliseconds and the source's extension.
QString pictureCopyName(const QString& sourcePath, qint64 epochMs);

// Copies the file into the folder under a new name and answers the copy's path; a name
// already taken is skipped, never replaced, since something else may show that file.
// Throws std::runtime_error when the copy fails. Blocking: call it off the UI thread.
QString copyPictureUnderNewName(const QString& sourcePath, const QString& folder);
