#include "core/storage/theme_preference_service.h"

#include "core/storage/preference_store.h"

#include <stdexcept>

QString ThemeModeOptions::name(ThemeModeOption mode) {
    switch (mode) {
    case ThemeModeOption::light: return QStringLiteral("light");
    case ThemeModeOption::dark: return QStringLiteral("dark");
    case ThemeModeOption::system: return QStringLiteral("system");
    }
    return QStringLiteral("system");
}

ThemeModeOption ThemeModeOptions::fromName(const std::optional<QString>& text) {
    if (!text) return ThemeModeOption::system;
    for (ThemeModeOption mode : {ThemeModeOption::light, ThemeModeOption::dark, ThemeModeOption::system})
        if (*text == name(mode)) return mode;
    return ThemeModeOption::system;
}

QString ThemeModeOptions::toString(ThemeModeOption mode) { return QStringLiteral("ThemeModeOption.") + name(mode); }

ThemePreferenceService::ThemePreferenceService() : store_(PreferenceStore::instance()) {}

ThemePreferenceService::ThemePreferenceService(PreferenceStore& store) : store_(store) {}

ThemeModeOption ThemePreferenceService::getThemeMode() const {
    return ThemeModeOptions::fromName(store_.getString(QString::fromLatin1(kKey)));
}

void ThemePreferenceService::saveThemeMode(ThemeModeOption mode) {
    if (!store_.setString(QString::fromLatin1(kKey), ThemeModeOptions::name(mode)))
        throw std::runtime_error("Could not write the preference \"appearance_theme_mode\"");
}
