#include "core/theme/text_button_style.h"

#include "core/theme/app_theme.h"

#include <QPushButton>

namespace {

QString rgba(const QColor& c) {
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

void applyStyle(QPushButton* button, int minHeight, int sidePadding) {
    const AppThemeColors& c = AppTheme::colors();
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; color: %1; border: none; border-radius: 8px;"
                       " min-height: %4px; padding: 0px %5px; font-size: 14px; font-weight: 600; }"
                       "QPushButton:hover { background-color: %2; }"
                       "QPushButton:disabled { color: %3; }")
            .arg(rgba(c.primary), rgba(withOpacity(c.primary, 0.08)), rgba(withOpacity(c.onSurface, 0.38)))
            .arg(minHeight)
            .arg(sidePadding));
}

}  // namespace

void styleTextButton(QPushButton* button, int minHeight, int sidePadding) {
    applyStyle(button, minHeight, sidePadding);
    AppTheme::onChange(button, [button, minHeight, sidePadding] { applyStyle(button, minHeight, sidePadding); });
}
