/*
 * Keeps the application's colours in one table macro, from which the fields of the colour set, its
 * light and dark values and its list of named roles are all generated. Whoever expands the table
 * passes a macro taking name, light and dark, and uses the columns it needs. Because a row carries
 * both values, a role cannot be added to one theme and forgotten in the other. Role is a pointer
 * to a field rather than a colour, so code can remember which role it wants and read it later from
 * whichever set is active, as ThemeColor does.
 */
#pragma once

#include <QColor>

#include <utility>
#include <vector>

// The colour tables are aligned by hand.
// clang-format off

// role, light value, dark value (ARGB)
#define AMBREL_APP_THEME_COLOR_ROLES(X)                         \
    X(primary, 0xFF0041C8, 0xFF6E9FFF)                          \
    X(primaryContainer, 0xFF0055FF, 0xFF15294F)                 \
    X(onPrimary, 0xFFFFFFFF, 0xFF05122B)                        \
    X(secondary, 0xFF505F76, 0xFFA9B4C9)                        \
    X(background, 0xFFFAF8FF, 0xFF0B0E16)                       \
    X(sidebarBackground, 0xFF283044, 0xFF090C13)                \
    X(sidebarForegroundMuted, 0xFFDCE1FF, 0xFF8891A8)           \
    X(sidebarForeground, 0xFFFFFFFF, 0xFFF2F5FF)                \
    X(sidebarItemSelected, 0xFF38485D, 0xFF17233D)              \
    X(surface, 0xFFFFFFFF, 0xFF12151F)                          \
    X(surfaceContainerLowest, 0xFFFFFFFF, 0xFF090C13)           \
    X(surfaceContainerLow, 0xFFF2F3FF, 0xFF12151F)              \
    X(surfaceContainer, 0xFFEAEDFF, 0xFF171C29)                 \
    X(surfaceContainerHigh, 0xFFE2E7FF, 0xFF1D2330)             \
    X(surfaceContainerHighest, 0xFFDAE2FD, 0xFF232937)          \
    X(onSurface, 0xFF131B2E, 0xFFD8DCE8)                        \
    X(onSurfaceVariant, 0xFF434656, 0xFF9AA1B5)                 \
    X(cardBorder, 0xFFE2E8F0, 0xFF232A3B)                       \
    X(outline, 0xFF737688, 0xFF4A5268)                          \
    X(outlineVariant, 0xFFC3C5D9, 0xFF1B2130)                   \
    X(error, 0xFFBA1A1A, 0xFFFF9C93)                            \
    X(errorContainer, 0xFFFFDAD6, 0xFF3D1210)                   \
    X(success, 0xFF047857, 0xFF3ECF8E)                          \
    X(successContainer, 0xFFD0F2E6, 0xFF0E3B29)                 \
    X(warning, 0xFFF59E0B, 0xFFE8A855)                          \
    X(warningContainer, 0xFFFEF3C7, 0xFF47320B)                 \
    X(info, 0xFF0284C7, 0xFF6FC3EE)                             \
    X(infoContainer, 0xFFE0F2FE, 0xFF0D2F42)                    \
    X(primaryDark, 0xFF0039B3, 0xFF0039B3)                      \
    X(primaryLight, 0xFFB6C4FF, 0xFFB6C4FF)                     \
    X(surfaceBright, 0xFFFAF8FF, 0xFF232A3B)                    \
    X(surfaceDim, 0xFFDAE2FD, 0xFF2B3245)                       \
    X(onBackground, 0xFF131B2E, 0xFFD8DCE8)                     \
    X(onSurfaceMuted, 0xFF434656, 0xFFA9AFC4)                   \
    X(secondaryContainer, 0xFFD0E1FB, 0xFF33445E)               \
    X(onPrimaryFixedVariant, 0xFF0039B3, 0xFF0039B3)            \
    X(successSoftBackground, 0xFFECFDF5, 0xFF0F2E22)            \
    X(successSoftForeground, 0xFF065F46, 0xFF6EE7B7)            \
    X(successSoftBorder, 0xFFD1FAE5, 0xFF1A4A36)                \
    X(successSoftAccent, 0xFF059669, 0xFF34D399)                \
    X(warningSoftBackground, 0xFFFFFBEB, 0xFF3A2B08)            \
    X(warningSoftForeground, 0xFFB45309, 0xFFFCD34D)            \
    X(warningSoftBorder, 0xFFFDE68A, 0xFF57420F)                \
    X(warningSoftAccent, 0xFFD97706, 0xFFF59E0B)                \
    X(errorSoftBackground, 0xFFFFDAD6, 0xFF3D1512)              \
    X(errorSoftForeground, 0xFF93000A, 0xFFFFB4AB)              \
    X(errorSoftBorder, 0xFFFFB4AB, 0xFF592019)                  \
    X(errorSoftAccent, 0xFFBA1A1A, 0xFFFF6B60)                  \
    X(warningText, 0xFFC2410C, 0xFFFDBA74)                      \
    X(panelBorder, 0xFFE2E8F0, 0xFF232A3B)                      \
    X(disclosureBackground, 0xFFF2F3FF, 0xFF1D2330)             \
    X(tableHeading, 0xFFF6F7FE, 0xFF171C29)                     \
    X(tableRowHover, 0xFFEFF1FF, 0xFF1B2130)                    \
    X(sidebarItemHover, 0xFF34435C, 0xFF131826)                 \
    X(sidebarDivider, 0xFF3A4A61, 0xFF1A2030)                   \
    X(sidebarIndicator, 0xFF7DA6FF, 0xFF6E9FFF)                 \
    X(divider, 0xFFEDEFF7, 0xFF1B2130)

// The application's colour roles; one constant set for light and one for dark.
struct AppThemeColors {
// Turns each row into one field, so the first becomes "QColor primary;" and the fields stand in
// table order. The values are full ARGB: 0xFF0041C8 is alpha 255, red 0, green 65, blue 200. A
// value written with six digits only would have alpha 0 and paint nothing. A set built by default
// holds invalid colours until its roles are assigned.
#define AMBREL_DECLARE_ROLE(name, light, dark) QColor name;
    AMBREL_APP_THEME_COLOR_ROLES(AMBREL_DECLARE_ROLE)
#undef AMBREL_DECLARE_ROLE

    static const AppThemeColors& light();
    // Built on the first call and kept until the program ends, so the reference may be held. Some
    // roles, such as primaryDark and primaryLight, have the same value here as in the light set,
    // and a lerp between the two sets leaves those unchanged at every t.
    static const AppThemeColors& dark();

    // Every role moved from this set towards `other` by t (0..1), channel by channel.
    AppThemeColors lerp(const AppThemeColors& other, double t) const;

    // Alpha counts as well as red, green and blue, and the first differing role ends the
    // comparison. A role that was left unset reads as opaque black, so it equals one set to
    // 0xFF000000.
    bool operator==(const AppThemeColors& other) const;

    using Role = QColor AppThemeColors::*;
    // Every role with its name, in declaration order.
    static const std::vector<std::pair<const char*, Role>>& roles();
};

// One colour channel-wise interpolated the way the theme transition does it.
QColor lerpColor(const QColor& a, const QColor& b, double t);
// clang-format on
