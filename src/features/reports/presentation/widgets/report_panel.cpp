/*
 * Builds a box whose decoration comes from a callback that reads the theme colours of the box
 * itself, with the radius captured by value.
 */
#include "features/reports/presentation/widgets/report_panel.h"

#include "core/theme/app_theme.h"

namespace reports {

DecoratedBox* makeReportPanel(QWidget* parent, qreal radius) {
    return new DecoratedBox(
        [radius](const DecoratedBox& box) {
            const AppThemeColors& c = ThemeContext::colors(&box);
            BoxDecoration d;
            d.fill = c.surfaceContainerLowest;
            d.border = c.panelBorder;
            d.radii = CornerRadii::all(radius);
            return d;
        },
        parent);
}

}  // namespace reports
