#pragma once

#include "core/state/cubit.h"
#include "features/settings/data/repositories/settings_repository.h"
#include "features/settings/presentation/cubit/settings_state.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class SettingsPreferencesService;
class ThemePreferenceService;
struct SettingsBusinessData;

// The whole settings model for the running application: loaded once at construction,
// edited section by section (which only marks unsaved changes), saved on request.
class SettingsCubit : public Cubit<SettingsState> {
public:
    // The name of the first local profile, which names the store on a first start.
    using ProfileNameSource = std::function<std::optional<QString>()>;

    // Without a repository the business fields keep their defaults and are never saved or
    // synced; without a profile source the seeded store name is "My Store".
    SettingsCubit(std::shared_ptr<ThemePreferenceService> theme,
                  std::shared_ptr<SettingsPreferencesService> preferences,
                  std::shared_ptr<SettingsRepository> repository = nullptr,
                  ProfileNameSource firstProfileName = nullptr, QObject* parent = nullptr);

    void updateGeneral(GeneralSettings general);
    void updateStoreInfo(StoreInfoSettings storeInfo);
    void updateCurrencyTax(CurrencyTaxSettings currencyTax);
    void updateReceipt(ReceiptSettings receipt);
    void updateInventory(InventorySettings inventory);
    void updateSecurity(SecuritySettings security);
    void updateBackup(BackupSettings backup);
    void updateNotifications(NotificationSettings notifications);
    // Also stores the theme mode at once, independently of save().
    void updateAppearance(AppearanceSettings appearance);

    // Writes the business row and every preference section. Does nothing without unsaved
    // changes or while a save runs; refuses while the stored settings are not loaded, so
    // that defaults never overwrite them.
    QCoro::Task<> save();
    // As save(), for the first start's welcome: the row it writes never leaves the till (a
    // shop the till joins later keeps its own settings).
    QCoro::Task<> saveFirstStart();
    void restoreDefaults();
    void dismissMessages();
    // The backup engine's status: shown and stored at once, the unsaved flag untouched.
    void applyBackupStatus(BackupSettings backup);
    // The live database's size: shown at once and kept over later loads; the edits, the
    // unsaved flag and the stored preferences stay as they are.
    void applyDatabaseSize(double sizeMb);
    // The store logo (a copy already in the images folder; none: no logo), an unsaved edit
    // like any other. The replaced logo's copy is removed once a save has stored the new
    // path. False once closed.
    bool applyLogo(std::optional<QString> logoPath, const QString& imagesFolder);
    // Reads the stored settings again (after a restore replaced the database), dropping
    // edits made against the old values.
    QCoro::Task<> reload();
    // Reads the shop's settings of the row again (another till's change the sync applied)
    // and takes them when they differ from those saved; a field being edited keeps the edit.
    QCoro::Task<> takeShopSettings();

    enum class LoadStatus { loading, loaded, failed };
    LoadStatus loadStatus() const { return loadStatus_; }

protected:
    void onClose() override;

private:
    QCoro::Task<> loadPersistedSettings();
    QCoro::Task<> saveAs(SettingsRepository::Sharing sharing);
    void apply(SettingsModel model);
    void onRemoteBusinessUpdate(const SettingsBusinessData& data);
    // The look as shown takes effect at once; the saved settings reach the rest of the
    // application from the data layer, which publishes what it loads and saves.
    void showAppearance();

    std::shared_ptr<ThemePreferenceService> theme_;
    std::shared_ptr<SettingsPreferencesService> preferences_;
    std::shared_ptr<SettingsRepository> repository_;
    ProfileNameSource firstProfileName_;
    QMetaObject::Connection remoteConnection_;
    LoadStatus loadStatus_ = LoadStatus::loading;
    SettingsModel saved_ = DefaultSettings::build();  // as loaded or last saved
    std::optional<double> databaseSizeMb_;            // as last read from the file
    quint64 editRevision_ = 0;                        // counts edits, so a save can tell whether one came in meanwhile
    QString logoFolder_;                              // where logo copies live; files elsewhere are never removed
};
