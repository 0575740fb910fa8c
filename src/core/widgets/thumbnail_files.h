#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// Small copies of pictures kept on disk in a ".thumbs" folder beside them, so a picture is
// read at full size once and then from its small copy. A copy's name carries the picture's
// size and modification time: a replaced picture gets a new copy and the old one is removed.
// Blocking (file reads and writes): call it off the UI thread; any thread.
namespace ThumbnailFiles {

// The longest side of a small copy, in pixels.
constexpr int kSide = 320;

// Where the small copy of the picture as it is now would be; empty when the file is missing.
QString pathFor(const QString& picture);

struct Loaded {
    QImage image;       // fitted into box; null when the picture cannot be read
    bool made = false;  // the small copy was written by this call
};

// The picture scaled down to fit box (never enlarged), read from its small copy, which is
// made first when there is none. A box larger than the copy reads the picture itself. A
// missing picture has its copies removed. A copy that cannot be written (read-only folder)
// is no failure: the picture still answers.
Loaded load(const QString& picture, QSize box);

// Makes the small copy unless it exists; true when there is one afterwards.
bool prepare(const QString& picture);

}  // namespace ThumbnailFiles
