#pragma once

#include "features/settings/data/models/settings_model.h"
#include "features/settings/presentation/widgets/logo_upload_card.h"

#include <QWidget>

#include <functional>

namespace settings {

class SettingsTextField;

// The logo tile and the store's contact details.
class StoreInformationSection : public QWidget {
    Q_OBJECT
public:
    StoreInformationSection(StoreInfoSettings storeInfo, std::function<void(StoreInfoSettings)> onChanged,
                            LogoUploadCard::LogoChange onLogoChanged = {}, QWidget* parent = nullptr);

    void setSection(const StoreInfoSettings& storeInfo);

    SettingsTextField* email() const { return email_; }
    SettingsTextField* phone() const { return phone_; }
    SettingsTextField* taxNumber() const { return taxNumber_; }
    SettingsTextField* address() const { return address_; }
    SettingsTextField* website() const { return website_; }
    LogoUploadCard* logo() const { return logo_; }

private:
    SettingsTextField* field(const char* labelKey, const QString& value, int keyboard,
                             std::function<StoreInfoSettings(const QString&)> edit);

    StoreInfoSettings storeInfo_;
    std::function<void(StoreInfoSettings)> onChanged_;
    LogoUploadCard* logo_;
    SettingsTextField* email_;
    SettingsTextField* phone_;
    SettingsTextField* taxNumber_;
    SettingsTextField* address_;
    SettingsTextField* website_;
};

}  // namespace settings
