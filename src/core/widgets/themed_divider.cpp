#include "core/widgets/themed_divider.h"

#include "core/theme/app_theme.h"
#include "core/widgets/decorated_box.h"

QWidget* themedDivider(QWidget* parent, AppThemeColors::Role role) {
    auto* line = new DecoratedBox(
        [role](const DecoratedBox&) {
            BoxDecoration d;
            d.fill = AppTheme::colors().*role;
            return d;
        },
        parent);
    line->setFixedHeight(1);
    return line;
}
