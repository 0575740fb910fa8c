// Planted in data code: a picture, part of Qt Gui, which data libraries cannot build.
#include <QImage>

int plantedPicture() { return QImage().width(); }
