#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// The picture, turned as its camera meant, shrunk to fit maxSide by maxSide (never
// enlarged); null when unreadable. Blocking: call it off the UI thread.
QImage readPictureWithin(const QString& path, int maxSide);

// The picture, turned as its camera meant, scaled down to fit box (never enlarged) and
// converted for fast drawing; null when unreadable. A large JPEG is scaled while it is
// decoded, so it is never held at full size. Blocking: call it off the UI thread.
QImage readPictureToFit(const QString& path, QSize box);
