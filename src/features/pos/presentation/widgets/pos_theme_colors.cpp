#include "features/pos/presentation/widgets/pos_theme_colors.h"

#include "core/theme/app_theme.h"
#include "core/theme/app_theme_colors.h"

namespace pos {

namespace {

QColor hex(QRgb rgb) { return QColor::fromRgb(rgb); }

}  // namespace

const PosThemeColors& PosThemeColors::light() {
    static const PosThemeColors colors{hex(0x0039B3), hex(0xF7F8FC), hex(0xE5E8F2), hex(0x131B2E), hex(0x6B7280),
                                       hex(0xBA1A1A), hex(0xFFFFFF), hex(0x0041C8), hex(0xFFFFFF), hex(0xFFFFFF),
                                       hex(0xFAFAFE), hex(0xE9ECFB), hex(0x9CA3AF)};
    return colors;
}

const PosThemeColors& PosThemeColors::dark() {
    static const PosThemeColors colors{hex(0x0039B3), hex(0x161B27), hex(0x2B3245), hex(0xE4E7F2), hex(0x9AA1B4),
                                       hex(0xFFB4AB), hex(0x2D0002), hex(0x7DA6FF), hex(0x05122B), hex(0x1B2130),
                                       hex(0x161B27), hex(0x232A3B), hex(0x6B7280)};
    return colors;
}

PosThemeColors PosThemeColors::lerp(const PosThemeColors* other, double t) const {
    if (!other) return *this;
    PosThemeColors blended;
    QColor PosThemeColors::*const roles[] = {
        &PosThemeColors::accentPressed, &PosThemeColors::surfaceHover,    &PosThemeColors::border,
        &PosThemeColors::textPrimary,   &PosThemeColors::textSecondary,   &PosThemeColors::danger,
        &PosThemeColors::onDanger,      &PosThemeColors::accent,          &PosThemeColors::onAccent,
        &PosThemeColors::surface,       &PosThemeColors::panelBackground, &PosThemeColors::accentSoft,
        &PosThemeColors::textMuted};
    for (auto role : roles) blended.*role = lerpColor(this->*role, other->*role, t);
    return blended;
}

namespace PosThemeContext {
const PosThemeColors& posColors(const QWidget*) {
    return AppTheme::isDark() ? PosThemeColors::dark() : PosThemeColors::light();
}
}  // namespace PosThemeContext

QString css(const QColor& color) {
    if (color.alpha() == 255) return color.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

}  // namespace pos
