#include "features/stock_receipts/presentation/widgets/receipt_panel.h"

#include "core/theme/app_theme.h"

namespace stock_receipts {

BoxDecoration panelDecoration(const DecoratedBox& box) {
    BoxDecoration d;
    const auto& c = ThemeContext::colors(&box);
    d.fill = c.surfaceContainerLowest;
    d.border = c.outlineVariant;
    d.radii = CornerRadii::all(8);
    return d;
}

DecoratedBox* panelDivider(QWidget* parent) {
    auto* line = new DecoratedBox(
        [](const DecoratedBox& self) {
            BoxDecoration d;
            d.fill = ThemeContext::colors(&self).outlineVariant;
            return d;
        },
        parent);
    line->setFixedHeight(1);
    return line;
}

}  // namespace stock_receipts
