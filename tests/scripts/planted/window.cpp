// Planted in data code: a window, which data libraries cannot build.
#include <QWidget>

int plantedWindow() { return sizeof(QWidget); }
