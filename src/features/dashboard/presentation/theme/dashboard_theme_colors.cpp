#include "features/dashboard/presentation/theme/dashboard_theme_colors.h"

#include "core/theme/app_theme.h"

namespace dashboard {

const DashboardThemeColors& DashboardThemeColors::light() {
    static const DashboardThemeColors set{
        QColor::fromRgba(0xFFDCE1FF), QColor::fromRgba(0xFFD0E1FB), QColor::fromRgba(0xFFD0F2E6),
        QColor::fromRgba(0xFFFEF3C7), QColor::fromRgba(0xFFC2410C), QColor::fromRgba(0xFFFFDAD6),
        QColor::fromRgba(0xFF283044), QColor::fromRgba(0xFFB6C4FF), QColor::fromRgba(0xFF059669)};
    return set;
}

const DashboardThemeColors& DashboardThemeColors::dark() {
    static const DashboardThemeColors set{
        QColor::fromRgba(0xFF0041C8), QColor::fromRgba(0xFF33445E), QColor::fromRgba(0xFF0B4A31),
        QColor::fromRgba(0xFF5A3B00), QColor::fromRgba(0xFFFDBA74), QColor::fromRgba(0xFF93000A),
        QColor::fromRgba(0xFF1B2A4D), QColor::fromRgba(0xFFB6C4FF), QColor::fromRgba(0xFF34D399)};
    return set;
}

DashboardThemeColors DashboardThemeColors::lerp(const DashboardThemeColors& other, double t) const {
    return {lerpColor(primaryTint, other.primaryTint, t),
            lerpColor(secondaryTint, other.secondaryTint, t),
            lerpColor(successTint, other.successTint, t),
            lerpColor(warningTint, other.warningTint, t),
            lerpColor(warningAccent, other.warningAccent, t),
            lerpColor(errorTint, other.errorTint, t),
            lerpColor(valueCardBackground, other.valueCardBackground, t),
            lerpColor(valueCardAccent, other.valueCardAccent, t),
            lerpColor(trendUp, other.trendUp, t)};
}

const DashboardThemeColors& dashboardColors(const QWidget*) {
    return AppTheme::isDark() ? DashboardThemeColors::dark() : DashboardThemeColors::light();
}

}  // namespace dashboard
