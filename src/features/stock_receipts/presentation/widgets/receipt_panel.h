#pragma once

#include "core/widgets/decorated_box.h"

class QWidget;

namespace stock_receipts {

// The receipts pages' panels and cards: the lowest surface with an outline and corners
// of 8, in the colours of the box's own theme.
BoxDecoration panelDecoration(const DecoratedBox& box);
// A one-pixel rule in the outline colour of the box's own theme.
DecoratedBox* panelDivider(QWidget* parent);

}  // namespace stock_receipts
