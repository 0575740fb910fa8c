#include "features/settings/presentation/theme/settings_theme_extension.h"

#include "core/theme/app_theme.h"
#include "core/theme/app_theme_colors.h"

namespace settings {

const SettingsThemeColors& SettingsThemeColors::light() {
    static const SettingsThemeColors set{QColor::fromRgba(0xFF0055FF), QColor::fromRgba(0xFFFFFFFF),
                                         QColor::fromRgba(0xFFF2F3FF), QColor::fromRgba(0xFF434656),
                                         QColor::fromRgba(0xFFFFDAD6)};
    return set;
}

const SettingsThemeColors& SettingsThemeColors::dark() {
    static const SettingsThemeColors set{QColor::fromRgba(0xFF0041C8), QColor::fromRgba(0xFF0B0F19),
                                         QColor::fromRgba(0xFF161B27), QColor::fromRgba(0xFFA9AFC4),
                                         QColor::fromRgba(0xFF93000A)};
    return set;
}

SettingsThemeColors SettingsThemeColors::lerp(const SettingsThemeColors& other, double t) const {
    return {lerpColor(accent, other.accent, t), lerpColor(tileBackground, other.tileBackground, t),
            lerpColor(panelBackground, other.panelBackground, t), lerpColor(mutedForeground, other.mutedForeground, t),
            lerpColor(dangerBadge, other.dangerBadge, t)};
}

namespace SettingsThemeContext {
const SettingsThemeColors& settingsColors(const QWidget*) {
    return AppTheme::isDark() ? SettingsThemeColors::dark() : SettingsThemeColors::light();
}
}  // namespace SettingsThemeContext

}  // namespace settings
