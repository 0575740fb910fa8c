#include "features/settings/data/services/saved_settings.h"

#include "core/state/effective_settings.h"
#include "core/state/settled.h"
#include "features/settings/data/models/effective_values.h"
#include "features/settings/data/services/default_settings.h"
#include "features/settings/data/services/settings_preferences_service.h"

#include <exception>

namespace settings {

SettingsBusinessData businessDataOf(const SettingsModel& model) {
    const CurrencyTaxSettings& tax = model.currencyTax;
    const StoreInfoSettings& store = model.storeInfo;
    return SettingsBusinessData{.storeName = model.general.storeName,
                                .currency = tax.currency,
                                .currencySymbol = tax.currencySymbol,
                                .taxEnabled = tax.taxEnabled,
                                .taxPercentage = tax.taxPercent,
                                .pricesIncludeTax = tax.pricesIncludeTax,
                                .decimalPrecision = tax.decimalPrecision,
                                .issueTaxInvoices = tax.issueTaxInvoices,
                                .sellerNameArabic = tax.sellerNameArabic,
                                .sellerNameEnglish = tax.sellerNameEnglish,
                                .vatNumber = tax.vatNumber,
                                .sellerAddress = tax.sellerAddress,
                                .etaRin = tax.etaRin,
                                .etaBranchCode = tax.etaBranchCode,
                                .phone = store.phone,
                                .email = store.email,
                                .address = store.address,
                                .website = store.website,
                                .taxNumber = store.taxNumber,
                                .receiptHeader = model.receipt.header,
                                .receiptFooter = model.receipt.footer};
}

void takeBusinessData(SettingsModel& model, const SettingsBusinessData& data) {
    model.general.storeName = data.storeName;
    model.currencyTax = model.currencyTax.copyWith({.currency = data.currency,
                                                    .currencySymbol = data.currencySymbol,
                                                    .decimalPrecision = data.decimalPrecision,
                                                    .taxPercent = data.taxPercentage,
                                                    .taxEnabled = data.taxEnabled,
                                                    .pricesIncludeTax = data.pricesIncludeTax,
                                                    .issueTaxInvoices = data.issueTaxInvoices,
                                                    .sellerNameArabic = data.sellerNameArabic,
                                                    .sellerNameEnglish = data.sellerNameEnglish,
                                                    .vatNumber = data.vatNumber,
                                                    .sellerAddress = data.sellerAddress,
                                                    .etaRin = data.etaRin,
                                                    .etaBranchCode = data.etaBranchCode});
    model.storeInfo = model.storeInfo.copyWith({.phone = data.phone,
                                                .email = data.email,
                                                .address = data.address,
                                                .website = data.website,
                                                .taxNumber = data.taxNumber});
    model.receipt = model.receipt.copyWith({.header = data.receiptHeader, .footer = data.receiptFooter});
}

QCoro::Task<LoadedSettings> load(SettingsModel model, std::shared_ptr<SettingsPreferencesService> preferences,
                                 std::shared_ptr<SettingsRepository> repository, BusinessSeed seed) {
    // This till's preferences first: a file made before the row held every shop-wide
    // setting kept some of them there, and the row takes those once.
    model.general = preferences->applyOrSeedGeneralExtra(model.general);
    model.storeInfo = preferences->loadOrSeedStoreInfo();
    model.receipt = preferences->loadOrSeedReceipt();
    model.inventory = preferences->loadOrSeedInventory();
    model.security = preferences->loadOrSeedSecurity();
    model.backup = preferences->loadOrSeedBackup(DefaultSettings::backup());
    model.notifications = preferences->loadOrSeedNotifications();
    model.appearance = preferences->applyOrSeedAppearanceExtra(model.appearance);
    model.currencyTax = preferences->applyOrSeedCurrencyExtra(model.currencyTax);

    LoadedSettings loaded;
    if (repository) {
        auto reading = repository->getOrSeedBusinessSettings(seed(model));
        const auto business = co_await reading;
        if (business.isSuccess())
            takeBusinessData(model, business.data());
        else
            loaded.businessFailure = business.error().message;
    }
    loaded.model = std::move(model);
    EffectiveSettings::publish(effectiveValuesOf(loaded.model));
    co_return loaded;
}

QCoro::Task<std::optional<QString>> save(SettingsModel model, SettingsRepository::Sharing sharing,
                                         std::shared_ptr<SettingsPreferencesService> preferences,
                                         std::shared_ptr<SettingsRepository> repository) {
    if (repository) {
        auto saving = settled(repository->saveBusinessSettings(businessDataOf(model), sharing));
        const auto saved = co_await saving;
        if (saved.isFailure()) co_return saved.error().message;
    }
    try {
        preferences->saveGeneralExtra(model.general);
        preferences->saveStoreInfo(model.storeInfo);
        preferences->saveReceipt(model.receipt);
        preferences->saveInventory(model.inventory);
        preferences->saveSecurity(model.security);
        preferences->saveBackup(model.backup);
        preferences->saveNotifications(model.notifications);
        preferences->saveAppearanceExtra(model.appearance);
        preferences->saveCurrencyExtra(model.currencyTax);
    } catch (const std::exception& error) {
        co_return QString::fromUtf8(error.what());
    }
    EffectiveSettings::publish(effectiveValuesOf(model));
    co_return std::nullopt;
}

QCoro::Task<std::optional<SettingsBusinessData>> changedShopRow(SettingsModel saved,
                                                                std::shared_ptr<SettingsRepository> repository) {
    // The row another till's change was written into: it is what counts.
    auto reading = settled(repository->getBusinessSettings());
    const auto row = co_await reading;
    if (row.isFailure() || !row.data() || *row.data() == businessDataOf(saved)) co_return std::nullopt;
    // Over what is published now: a save that ended meanwhile published the till's newer own.
    EffectiveSettings::publish(withShopRow(*EffectiveSettings::snapshot(), *row.data()));
    co_return row.data();
}

}  // namespace settings
