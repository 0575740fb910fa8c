#pragma once

#include "features/shop_server/presentation/cubit/shop_server_cubit.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <memory>

class AppButton;
class AppLabel;
class PrimaryButton;
class SecondaryButton;

namespace settings {
class SettingsSwitchTile;
class SettingsTextField;
}  // namespace settings

namespace shop_server {

class CatchUpBar;

// The settings card that joins this till to a shop server (host, port, database, user,
// password, till code, TLS required, the shop's CA file) and shows the sync: online or not, the
// events waiting, the last sync, why the server refused, if it did, a clock far from the
// server's, what the sync applied for the shop to check and what it holds back. Joining and
// leaving ask for the administrator password; leaving asks first whether to leave.
class ShopServerSection : public QWidget {
    Q_OBJECT
public:
    explicit ShopServerSection(std::shared_ptr<ShopServerCubit> cubit, QWidget* parent = nullptr);
    ~ShopServerSection() override;

    settings::SettingsTextField* hostField() const { return host_; }
    settings::SettingsTextField* portField() const { return port_; }
    settings::SettingsTextField* databaseField() const { return database_; }
    settings::SettingsTextField* userField() const { return user_; }
    settings::SettingsTextField* passwordField() const { return password_; }
    settings::SettingsTextField* tillCodeField() const { return tillCode_; }
    settings::SettingsSwitchTile* requireTlsTile() const { return requireTls_; }
    settings::SettingsTextField* caFileField() const { return caFile_; }
    AppButton* joinButton() const;
    AppButton* leaveButton() const;
    QString stateText() const;
    QString detailsText() const;
    QString problemText() const;
    QString notesText() const;
    // The catch-up of a joining till: whether it shows, how far it is (0 to 1), its words.
    bool progressShown() const;
    double progressFraction() const;
    QString progressText() const;

private:
    void render();
    void renderProgress(const SyncStatus& sync, bool joined);
    ShopServerLink typedLink() const;
    QCoro::Task<> joinTapped();
    QCoro::Task<> leaveTapped();

    std::shared_ptr<ShopServerCubit> cubit_;
    settings::SettingsTextField* host_;
    settings::SettingsTextField* port_;
    settings::SettingsTextField* database_;
    settings::SettingsTextField* user_;
    settings::SettingsTextField* password_;
    settings::SettingsTextField* tillCode_;
    settings::SettingsSwitchTile* requireTls_;
    settings::SettingsTextField* caFile_;
    AppLabel* state_;
    AppLabel* details_;
    AppLabel* problem_;
    AppLabel* notes_;
    QWidget* progress_;
    AppLabel* progressLabel_;
    CatchUpBar* progressBar_;
    PrimaryButton* join_;
    SecondaryButton* leave_;
    bool requireTlsValue_ = false;
    std::optional<ShopServerLink> shownLink_;
};

// The card for the settings page, over the process-wide holder.
QWidget* makeShopServerCard();

}  // namespace shop_server
