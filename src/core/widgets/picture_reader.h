#pragma once

#include <QImage>
#include <QString>

// The picture, turned as its camera meant, shrunk to fit maxSide by maxSide (never
// enlarged); null when unreadable. Blocking: call it off the UI thread.
QImage readPictureWithin(const QString& path, int maxSide);
