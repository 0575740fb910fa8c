#pragma once

#include <QString>

#include <optional>

class PreferenceStore;

// The user's choice of theme; stored by value name.
enum class ThemeModeOption { light, dark, system };

namespace ThemeModeOptions {
// "light", "dark", "system"
QString name(ThemeModeOption mode);
// Exact, case-sensitive name match; anything else (or nothing) is system.
ThemeModeOption fromName(const std::optional<QString>& text);
// "ThemeModeOption.dark"
QString toString(ThemeModeOption mode);
}  // namespace ThemeModeOptions

// Keeps the theme mode under "appearance_theme_mode" in the preference store. No state of
// its own; one instance lives in the registry.
class ThemePreferenceService {
public:
    static constexpr const char* kKey = "appearance_theme_mode";

    ThemePreferenceService();
    explicit ThemePreferenceService(PreferenceStore& store);

    ThemeModeOption getThemeMode() const;
    // Throws std::runtime_error when the preference file cannot be written.
    void saveThemeMode(ThemeModeOption mode);

private:
    PreferenceStore& store_;
};
