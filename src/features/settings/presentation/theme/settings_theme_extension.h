#pragma once

#include <QColor>

class QWidget;

namespace settings {

// The settings page's own colours, beside the application's roles.
struct SettingsThemeColors {
    QColor accent;
    QColor tileBackground;
    QColor panelBackground;
    QColor mutedForeground;
    QColor dangerBadge;

    static const SettingsThemeColors& light();
    static const SettingsThemeColors& dark();

    // Each colour moved towards other's by t (0..1).
    SettingsThemeColors lerp(const SettingsThemeColors& other, double t) const;
    bool operator==(const SettingsThemeColors&) const = default;
};

namespace SettingsThemeContext {
// The set for the active theme (dark when the theme's colour scheme is dark).
const SettingsThemeColors& settingsColors(const QWidget* context = nullptr);
}  // namespace SettingsThemeContext

}  // namespace settings
