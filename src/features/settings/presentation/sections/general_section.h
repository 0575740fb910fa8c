#pragma once

#include "features/settings/data/models/settings_model.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

namespace settings {

class SettingsDropdown;
class SettingsTextField;

namespace LanguageOption {
// "English" -> en, "Arabic" -> ar, anything else -> none.
std::optional<QString> localeFor(const QString& option);
}  // namespace LanguageOption

namespace GeneralOptions {
QStringList businessTypes();
QStringList timezones();
QStringList languages();
QStringList dateFormats();
QStringList timeFormats();
}  // namespace GeneralOptions

// Store name, business type, timezone, language, date and time format. Choosing a
// language switches the display language at once; a successful save applies the saved one.
class GeneralSection : public QWidget {
    Q_OBJECT
public:
    GeneralSection(GeneralSettings general, std::function<void(GeneralSettings)> onChanged, QWidget* parent = nullptr);

    void setSection(const GeneralSettings& general);
    // After a successful save: the display language follows the saved language.
    void applySavedLanguage();

    SettingsTextField* storeName() const { return storeName_; }
    SettingsDropdown* businessType() const { return businessType_; }
    SettingsDropdown* timezone() const { return timezone_; }
    SettingsDropdown* language() const { return language_; }
    SettingsDropdown* dateFormat() const { return dateFormat_; }
    SettingsDropdown* timeFormat() const { return timeFormat_; }

private:
    void change(GeneralSettings next) {
        if (onChanged_) onChanged_(std::move(next));
    }

    GeneralSettings general_;
    std::function<void(GeneralSettings)> onChanged_;
    SettingsTextField* storeName_;
    SettingsDropdown* businessType_;
    SettingsDropdown* timezone_;
    SettingsDropdown* language_;
    SettingsDropdown* dateFormat_;
    SettingsDropdown* timeFormat_;
};

// Text options as stored and shown.
QList<QVariant> textItems(const QStringList& options);
// The option as written, also in a right-to-left layout ("24-hour", not "hour-24").
QString leftToRight(const QString& text);

}  // namespace settings
