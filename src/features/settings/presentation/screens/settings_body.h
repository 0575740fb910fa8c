#pragma once

#include "features/settings/presentation/cubit/settings_state.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>

class QScrollArea;
class QVBoxLayout;
class SettingsCubit;
class UnitCubit;

namespace settings {

class AboutSection;
class AppearanceSection;
class CurrencyTaxSection;
class GeneralSection;
class InventorySettingsSection;
class NotificationSection;
class OverviewCardsSection;
class PageHeaderSection;
class ReceiptSection;
class SaveButton;
class ResetButton;
class SecuritySection;
class StoreInformationSection;

// The settings page: header, overview, the ten cards and a second Reset and Save row.
// Every control edits the model that the process-wide SettingsCubit holds; Save and Reset
// ask for the administrator password.
class SettingsBody : public QWidget {
    Q_OBJECT
public:
    // Makes the backup card over the held settings (the backup feature provides it).
    using BackupCardFactory = std::function<QWidget*(std::shared_ptr<SettingsCubit> settings)>;

    // Makes a card another feature shows on this page (the shop server's).
    using CardFactory = std::function<QWidget*()>;

    explicit SettingsBody(BackupCardFactory backupCard = {}, CardFactory shopServerCard = {},
                          QWidget* parent = nullptr);
    ~SettingsBody() override;

    std::shared_ptr<SettingsCubit> cubit() const { return cubit_; }
    std::shared_ptr<UnitCubit> unitCubit() const { return unitCubit_; }
    QScrollArea* scrollArea() const { return scroll_; }

    PageHeaderSection* header() const { return header_; }
    OverviewCardsSection* overview() const { return overview_; }
    GeneralSection* general() const { return general_; }
    StoreInformationSection* storeInfo() const { return storeInfo_; }
    CurrencyTaxSection* currencyTax() const { return currencyTax_; }
    ReceiptSection* receipt() const { return receipt_; }
    InventorySettingsSection* inventory() const { return inventory_; }
    SecuritySection* security() const { return security_; }
    QWidget* backupCard() const { return backupCard_; }
    QWidget* shopServerCard() const { return shopServerCard_; }
    NotificationSection* notifications() const { return notifications_; }
    AppearanceSection* appearance() const { return appearance_; }
    AboutSection* about() const { return about_; }
    SaveButton* footerSaveButton() const { return footerSave_; }
    ResetButton* footerResetButton() const { return footerReset_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitContent();
    void build();
    void render();
    QCoro::Task<> saveWithAdminAuth();
    QCoro::Task<> resetWithAdminAuth();

    std::shared_ptr<SettingsCubit> cubit_;
    std::shared_ptr<UnitCubit> unitCubit_;
    BackupCardFactory backupCardFactory_;
    CardFactory shopServerCardFactory_;
    SettingsState previous_;
    QScrollArea* scroll_;
    QWidget* content_ = nullptr;
    PageHeaderSection* header_ = nullptr;
    OverviewCardsSection* overview_ = nullptr;
    GeneralSection* general_ = nullptr;
    StoreInformationSection* storeInfo_ = nullptr;
    CurrencyTaxSection* currencyTax_ = nullptr;
    ReceiptSection* receipt_ = nullptr;
    InventorySettingsSection* inventory_ = nullptr;
    SecuritySection* security_ = nullptr;
    QWidget* backupCard_ = nullptr;
    QWidget* shopServerCard_ = nullptr;
    NotificationSection* notifications_ = nullptr;
    AppearanceSection* appearance_ = nullptr;
    AboutSection* about_ = nullptr;
    SaveButton* footerSave_ = nullptr;
    ResetButton* footerReset_ = nullptr;
    bool rebuildQueued_ = false;
};

}  // namespace settings
