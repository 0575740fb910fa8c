#pragma once

#include "core/theme/app_decorations.h"

#include <QImage>
#include <QSizeF>

// The shadow of a box of that size drawn whole, its image's top left corner where the box's
// top left corner lies less the blur's reach; paintBoxShadow draws the same pixels, keeping
// only a box's corners and stretching its middle.
QImage renderBoxShadow(const QSizeF& size, const CornerRadii& radii, const BoxShadow& shadow, qreal dpr);
// What the kept shadows' images hold, in bytes.
qsizetype boxShadowCacheBytes();
