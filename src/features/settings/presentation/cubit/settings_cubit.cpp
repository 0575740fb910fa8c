#include "features/settings/presentation/cubit/settings_cubit.h"

#include "core/localization/localization.h"
#include "core/logger/debug_logger.h"
#include "core/state/effective_settings.h"
#include "core/storage/theme_preference_service.h"
#include "features/settings/data/models/settings_business_data.h"
#include "features/settings/data/models/store_name.h"
#include "features/settings/data/models/tax_invoice_check.h"
#include "features/settings/data/repositories/settings_repository.h"
#include "features/settings/data/services/saved_settings.h"
#include "features/settings/data/services/settings_preferences_service.h"
#include "features/settings/presentation/services/store_logo_files.h"

namespace {

using settings::businessDataOf;
using settings::takeBusinessData;

void logFailure(const char* operation, const QString& error) {
    DebugLogger::log(QStringLiteral("SettingsCubit.%1 failed: %2").arg(QLatin1String(operation), error));
}

}  // namespace

SettingsCubit::SettingsCubit(std::shared_ptr<ThemePreferenceService> theme,
                             std::shared_ptr<SettingsPreferencesService> preferences,
                             std::shared_ptr<SettingsRepository> repository, ProfileNameSource firstProfileName,
                             QObject* parent)
    : Cubit<SettingsState>(SettingsState{}, parent),
      theme_(std::move(theme)),
      preferences_(std::move(preferences)),
      repository_(std::move(repository)),
      firstProfileName_(std::move(firstProfileName)) {
    if (repository_)
        remoteConnection_ = connect(repository_.get(), &SettingsRepository::remoteUpdates, this,
                                    [this](const SettingsBusinessData& data) { onRemoteBusinessUpdate(data); });
    connect(this, &CubitBase::stateChanged, this, [this] { showAppearance(); });
    loadPersistedSettings();
}

void SettingsCubit::onClose() { disconnect(remoteConnection_); }

QCoro::Task<> SettingsCubit::loadPersistedSettings() {
    auto alive = lifeGuard();
    try {
        SettingsModel model = state().settings;
        model.appearance.themeMode = theme_->getThemeMode();
        std::optional<QString> profileName = repository_ && firstProfileName_ ? firstProfileName_() : std::nullopt;
        if (profileName && profileName->trimmed().isEmpty()) profileName.reset();
        const settings::BusinessSeed seedOf = [profileName](const SettingsModel& read) {
            SettingsBusinessData seed = businessDataOf(read);
            seed.storeName = profileName.value_or(StoreName::forNewShop());
            seed.currency = QStringLiteral("EGP");
            seed.currencySymbol = QStringLiteral("E£");
            seed.taxEnabled = false;
            seed.taxPercentage = CurrencyTaxSettings{}.taxPercent;
            seed.pricesIncludeTax = false;
            return seed;
        };
        auto loading = settings::load(std::move(model), preferences_, repository_, seedOf);
        settings::LoadedSettings loaded = co_await loading;
        if (!*alive) co_return;
        // The defaults stay on screen for this run; they must not be saved over the row.
        if (loaded.businessFailure) logFailure("loadPersistedSettings", *loaded.businessFailure);
        if (databaseSizeMb_) loaded.model.backup.databaseSizeMb = *databaseSizeMb_;

        saved_ = loaded.model;
        emit(state().copyWith({.settings = loaded.model}));
        loadStatus_ = loaded.businessFailure ? LoadStatus::failed : LoadStatus::loaded;
        if (repository_) repository_->syncInBackground();
    } catch (const std::exception& error) {
        // Nothing is emitted and nothing synced: the defaults stay, and save() refuses.
        if (!*alive) co_return;
        loadStatus_ = LoadStatus::failed;
        logFailure("loadPersistedSettings", QString::fromUtf8(error.what()));
    }
}

void SettingsCubit::apply(SettingsModel model) {
    ++editRevision_;
    emit(state().copyWith({.settings = std::move(model), .hasUnsavedChanges = true, .clearMessages = true}));
}

void SettingsCubit::updateGeneral(GeneralSettings general) { apply(state().settings.copyWith({.general = general})); }

void SettingsCubit::updateStoreInfo(StoreInfoSettings storeInfo) {
    // The logo changes only through applyLogo: a text edit never brings back an old one.
    storeInfo.logoPath = state().settings.storeInfo.logoPath;
    apply(state().settings.copyWith({.storeInfo = storeInfo}));
}

void SettingsCubit::updateCurrencyTax(CurrencyTaxSettings currencyTax) {
    apply(state().settings.copyWith({.currencyTax = currencyTax}));
}

void SettingsCubit::updateReceipt(ReceiptSettings receipt) { apply(state().settings.copyWith({.receipt = receipt})); }

void SettingsCubit::updateInventory(InventorySettings inventory) {
    apply(state().settings.copyWith({.inventory = inventory}));
}

void SettingsCubit::updateSecurity(SecuritySettings security) {
    apply(state().settings.copyWith({.security = security}));
}

void SettingsCubit::updateBackup(BackupSettings backup) { apply(state().settings.copyWith({.backup = backup})); }

void SettingsCubit::updateNotifications(NotificationSettings notifications) {
    apply(state().settings.copyWith({.notifications = notifications}));
}

void SettingsCubit::updateAppearance(AppearanceSettings appearance) {
    if (isClosed()) return;
    const ThemeModeOption mode = appearance.themeMode;
    apply(state().settings.copyWith({.appearance = appearance}));
    try {
        theme_->saveThemeMode(mode);
    } catch (const std::exception& error) {
        logFailure("updateAppearance", QString::fromUtf8(error.what()));
    }
}

void SettingsCubit::restoreDefaults() {
    ++editRevision_;
    emit(state().copyWith({.settings = DefaultSettings::build(), .hasUnsavedChanges = true, .clearMessages = true}));
}

void SettingsCubit::dismissMessages() { emit(state().copyWith({.clearMessages = true})); }

void SettingsCubit::applyDatabaseSize(double sizeMb) {
    if (isClosed()) return;
    databaseSizeMb_ = sizeMb;
    if (state().settings.backup.databaseSizeMb == sizeMb) return;
    SettingsModel model = state().settings;
    model.backup.databaseSizeMb = sizeMb;
    emit(state().copyWith({.settings = std::move(model)}));
}

void SettingsCubit::applyBackupStatus(BackupSettings backup) {
    if (isClosed()) return;
    databaseSizeMb_ = backup.databaseSizeMb;
    emit(state().copyWith({.settings = state().settings.copyWith({.backup = backup})}));
    try {
        preferences_->saveBackup(backup);
    } catch (const std::exception& error) {
        logFailure("applyBackupStatus", QString::fromUtf8(error.what()));
    }
}

bool SettingsCubit::applyLogo(std::optional<QString> logoPath, const QString& imagesFolder) {
    if (isClosed()) return false;
    if (logoPath && logoPath->isEmpty()) logoPath.reset();
    logoFolder_ = imagesFolder;
    // A copy picked in this edit and replaced before a save was never stored: nothing shows it.
    const std::optional<QString> current = state().settings.storeInfo.logoPath;
    if (current && current != saved_.storeInfo.logoPath && current != logoPath)
        settings::StoreLogoFiles::removeReplaced(*current, imagesFolder);
    SettingsModel model = state().settings;
    model.storeInfo.logoPath = logoPath;
    apply(std::move(model));
    return true;
}

QCoro::Task<> SettingsCubit::reload() {
    if (isClosed()) co_return;
    loadStatus_ = LoadStatus::loading;
    ++editRevision_;
    emit(state().copyWith({.hasUnsavedChanges = false, .clearMessages = true}));
    co_await loadPersistedSettings();
}

QCoro::Task<> SettingsCubit::save() { return saveAs(SettingsRepository::Sharing::shop); }

QCoro::Task<> SettingsCubit::saveFirstStart() { return saveAs(SettingsRepository::Sharing::thisTill); }

QCoro::Task<> SettingsCubit::saveAs(SettingsRepository::Sharing sharing) {
    if (isClosed() || !state().hasUnsavedChanges || state().isSaving) co_return;
    if (loadStatus_ != LoadStatus::loaded) {
        const char* key =
            loadStatus_ == LoadStatus::loading ? "settings.page.stillLoading" : "settings.page.loadFailed";
        emit(state().copyWith({.errorMessage = trKey(key)}));
        co_return;
    }
    if (const auto problem = TaxInvoiceCheck::problem(state().settings.currencyTax)) {
        emit(state().copyWith({.errorMessage = trKey(*problem)}));
        co_return;
    }
    auto alive = lifeGuard();
    auto repository = repository_;
    emit(state().copyWith({.isSaving = true, .clearMessages = true}));
    const SettingsModel model = state().settings;
    const quint64 revision = editRevision_;

    auto saving = settings::save(model, sharing, preferences_, repository);
    const std::optional<QString> failure = co_await saving;
    if (!*alive) co_return;
    if (failure) {
        logFailure("save", *failure);
        emit(state().copyWith({.isSaving = false, .errorMessage = *failure}));
        co_return;
    }

    // The replaced logo's copy goes only now that the new path is stored.
    const std::optional<QString> replacedLogo = saved_.storeInfo.logoPath;
    saved_ = model;
    if (replacedLogo && replacedLogo != model.storeInfo.logoPath)
        settings::StoreLogoFiles::removeReplaced(*replacedLogo, logoFolder_);
    // An edit made while saving is not in what was saved: it stays unsaved.
    emit(state().copyWith({.hasUnsavedChanges = editRevision_ != revision,
                           .isSaving = false,
                           .successMessage = trKey("settings.page.savedSuccess")}));
}

void SettingsCubit::showAppearance() {
    if (isClosed()) return;
    const AppearanceSettings& shown = state().settings.appearance;
    EffectiveSettings::instance().showAppearance(shown.compactDensity, shown.animationsEnabled, shown.largeText);
}

void SettingsCubit::onRemoteBusinessUpdate(const SettingsBusinessData& data) {
    if (isClosed() || state().hasUnsavedChanges) return;
    SettingsModel model = state().settings;
    model.general.storeName = data.storeName;
    model.currencyTax.currency = data.currency;
    saved_.general.storeName = data.storeName;
    saved_.currencyTax.currency = data.currency;
    emit(state().copyWith({.settings = model}));
}

QCoro::Task<> SettingsCubit::takeShopSettings() {
    if (isClosed() || loadStatus_ != LoadStatus::loaded || !repository_) co_return;
    auto alive = lifeGuard();
    auto repository = repository_;
    auto reading = settings::changedShopRow(saved_, repository);
    const std::optional<SettingsBusinessData> row = co_await reading;
    if (!*alive || loadStatus_ != LoadStatus::loaded || !row) co_return;
    const SettingsBusinessData before = businessDataOf(saved_);
    takeBusinessData(saved_, *row);
    // A field being edited keeps the edit (a save then writes it over the shop's); the others
    // show the shop's, so a save never takes an older value back.
    const nlohmann::ordered_json was = before.toMap();
    nlohmann::ordered_json shown = row->toMap();
    const nlohmann::ordered_json edited = businessDataOf(state().settings).toMap();
    for (const auto& [column, value] : edited.items())
        if (value != was.at(column)) shown[column] = value;
    SettingsModel model = state().settings;
    takeBusinessData(model, SettingsBusinessData::fromMap(shown));
    emit(state().copyWith({.settings = std::move(model)}));
}
