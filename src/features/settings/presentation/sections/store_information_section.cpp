#include "features/settings/presentation/sections/store_information_section.h"

#include "core/localization/localization.h"
#include "features/settings/presentation/sections/responsive_row.h"
#include "features/settings/presentation/widgets/logo_upload_card.h"
#include "features/settings/presentation/widgets/settings_card.h"
#include "features/settings/presentation/widgets/settings_text_field.h"

#include <QVBoxLayout>

namespace settings {

SettingsTextField* StoreInformationSection::field(const char* labelKey, const QString& value, int keyboard,
                                                  std::function<StoreInfoSettings(const QString&)> edit) {
    return new SettingsTextField(
        SettingsTextField::Options{.label = trKey(labelKey),
                                   .value = value,
                                   .hint = {},
                                   .onChanged =
                                       [this, edit = std::move(edit)](const QString& text) {
                                           if (onChanged_) onChanged_(edit(text));
                                       },
                                   .maxLines = 1,
                                   .keyboardType = static_cast<SettingsTextField::KeyboardType>(keyboard)});
}

StoreInformationSection::StoreInformationSection(StoreInfoSettings storeInfo,
                                                 std::function<void(StoreInfoSettings)> onChanged,
                                                 LogoUploadCard::LogoChange onLogoChanged, QWidget* parent)
    : QWidget(parent), storeInfo_(std::move(storeInfo)), onChanged_(std::move(onChanged)) {
    using K = SettingsTextField::KeyboardType;
    logo_ = new LogoUploadCard(storeInfo_.logoPath, std::move(onLogoChanged));
    email_ = field("settings.storeInfo.primaryEmail", storeInfo_.email, int(K::emailAddress),
                   [this](const QString& t) { return storeInfo_.copyWith({.email = t}); });
    phone_ = field("settings.storeInfo.contactNumber", storeInfo_.phone, int(K::phone),
                   [this](const QString& t) { return storeInfo_.copyWith({.phone = t}); });
    taxNumber_ = field("settings.storeInfo.taxId", storeInfo_.taxNumber, int(K::text),
                       [this](const QString& t) { return storeInfo_.copyWith({.taxNumber = t}); });
    address_ = field("settings.storeInfo.address", storeInfo_.address, int(K::text),
                     [this](const QString& t) { return storeInfo_.copyWith({.address = t}); });
    website_ = field("settings.storeInfo.website", storeInfo_.website, int(K::url),
                     [this](const QString& t) { return storeInfo_.copyWith({.website = t}); });

    auto* block = new QWidget;
    block->setMinimumWidth(280);
    auto* blockColumn = new QVBoxLayout(block);
    blockColumn->setContentsMargins(0, 0, 0, 0);
    blockColumn->setSpacing(16);
    blockColumn->addWidget(equalRow(email_, phone_));
    blockColumn->addWidget(taxNumber_);
    blockColumn->addStretch(1);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(new ResponsiveRow(logo_, block,
                                        ResponsiveRow::Options{.threshold = 260 + 16 + 280,
                                                               .firstStretch = 0,
                                                               .secondStretch = 1,
                                                               .gap = 16,
                                                               .secondAtNaturalWidth = false,
                                                               .stackedAtStart = false}));
    column->addWidget(equalRow(address_, website_));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        new SettingsCard(trKey("settings.storeInfo.title"), trKey("settings.storeInfo.description"), body));
}

void StoreInformationSection::setSection(const StoreInfoSettings& storeInfo) {
    storeInfo_ = storeInfo;
    logo_->setLogoPath(storeInfo.logoPath);
    email_->setValue(storeInfo.email);
    phone_->setValue(storeInfo.phone);
    taxNumber_->setValue(storeInfo.taxNumber);
    address_->setValue(storeInfo.address);
    website_->setValue(storeInfo.website);
}

}  // namespace settings
