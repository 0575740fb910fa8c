/*
 * Fills the light and dark colour sets from one table, and compares or blends sets by walking a
 * shared role list. Each expansion of the table picks out one column or the name, and lerp and
 * operator== reach the fields through the member pointers that roles() returns, so a new row is
 * covered without touching either.
 */
#include "core/theme/app_theme_colors.h"

#include <algorithm>

namespace {

AppThemeColors makeLight() {
    AppThemeColors c;
#define AMBREL_LIGHT_ROLE(name, light, dark) c.name = QColor::fromRgba(light);
    AMBREL_APP_THEME_COLOR_ROLES(AMBREL_LIGHT_ROLE)
#undef AMBREL_LIGHT_ROLE
    return c;
}

AppThemeColors makeDark() {
    AppThemeColors c;
#define AMBREL_DARK_ROLE(name, light, dark) c.name = QColor::fromRgba(dark);
    AMBREL_APP_THEME_COLOR_ROLES(AMBREL_DARK_ROLE)
#undef AMBREL_DARK_ROLE
    return c;
}

int lerpChannel(int a, int b, double t) {
    // truncated, as the theme transition does it; t = 1 lands exactly on b
    return std::clamp(static_cast<int>(a + (b - a) * t), 0, 255);
}

}  // namespace

QColor lerpColor(const QColor& a, const QColor& b, double t) {
    return QColor(lerpChannel(a.red(), b.red(), t), lerpChannel(a.green(), b.green(), t),
                  lerpChannel(a.blue(), b.blue(), t), lerpChannel(a.alpha(), b.alpha(), t));
}

const AppThemeColors& AppThemeColors::light() {
    static const AppThemeColors colors = makeLight();
    return colors;
}

const AppThemeColors& AppThemeColors::dark() {
    static const AppThemeColors colors = makeDark();
    return colors;
}

AppThemeColors AppThemeColors::lerp(const AppThemeColors& other, double t) const {
    AppThemeColors out;
    for (const auto& [name, role] : roles()) out.*role = lerpColor(this->*role, other.*role, t);
    return out;
}

bool AppThemeColors::operator==(const AppThemeColors& other) const {
    for (const auto& [name, role] : roles()) {
        // Compared as 8-bit ARGB; QColor's own equality would also tell apart equal colours held
        // in different specs, such as RGB and HSV.
        if ((this->*role).rgba() != (other.*role).rgba()) return false;
    }
    return true;
}

const std::vector<std::pair<const char*, AppThemeColors::Role>>& AppThemeColors::roles() {
    static const std::vector<std::pair<const char*, Role>> list = {
#define AMBREL_LIST_ROLE(name, light, dark) {#name, &AppThemeColors::name},
        AMBREL_APP_THEME_COLOR_ROLES(AMBREL_LIST_ROLE)
#undef AMBREL_LIST_ROLE
    };
    return list;
}
