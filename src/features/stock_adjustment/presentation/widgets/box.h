#pragma once

#include "core/theme/app_decorations.h"

namespace stock_adjustment {

// A rounded box with an optional border (an invalid colour: none).
inline BoxDecoration box(const QColor& fill, const QColor& border = {}, qreal radius = 0) {
    BoxDecoration decoration;
    decoration.fill = fill;
    decoration.border = border;
    decoration.radii = CornerRadii::all(radius);
    return decoration;
}

}  // namespace stock_adjustment
