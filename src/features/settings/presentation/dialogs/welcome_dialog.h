#pragma once

#include "core/dialogs/app_dialog.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

class AdminAuthCubit;
class AdminPasswordLocalSource;
class AppButton;
class AppLabel;
class CustomTextField;
class DatabaseService;
class PreferenceStore;
class QPushButton;
class SettingsCubit;

namespace settings {

class SettingsDropdown;

// The first start's welcome: the store's name, its currency and the administrator
// password, stored as the settings page stores them but without a shop event: a till that
// joins a shop later takes the shop's settings. Skipping stores nothing; either way the
// welcome is not offered again.
class WelcomeDialog : public AppDialog {
    Q_OBJECT
public:
    // Set once the welcome has been finished or skipped.
    static constexpr const char* kDoneKey = "first_start_welcome_done";

    WelcomeDialog(std::shared_ptr<SettingsCubit> settings, std::shared_ptr<AdminAuthCubit> admin,
                  PreferenceStore* store, QWidget* parent = nullptr);

    // Checks the fields, then stores the values; the dialog closes once everything is
    // stored, or stays open with the failure shown.
    void finish();
    void skip();

    CustomTextField* storeNameField() const { return storeName_; }
    SettingsDropdown* currencyDropdown() const { return currency_; }
    CustomTextField* passwordField() const { return password_; }
    CustomTextField* confirmField() const { return confirm_; }
    AppButton* finishButton() const { return finish_; }
    QPushButton* skipButton() const { return skip_; }
    AppLabel* errorLabel() const { return error_; }
    bool isBusy() const { return busy_; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QCoro::Task<> store(QString name, QString currency, QString password);
    void markDone();
    void setBusy(bool busy);

    std::shared_ptr<SettingsCubit> settings_;
    std::shared_ptr<AdminAuthCubit> admin_;
    PreferenceStore* preferences_;
    CustomTextField* storeName_;
    SettingsDropdown* currency_;
    CustomTextField* password_;
    CustomTextField* confirm_;
    AppLabel* error_;
    QPushButton* skip_;
    AppButton* finish_;
    bool busy_ = false;
};

namespace FirstStart {

// A first start: the welcome was never finished or skipped, no administrator password is
// set and the shop holds no product and no sale (a shop already in use never sees it).
QCoro::Task<bool> welcomeWanted(PreferenceStore* store, std::shared_ptr<DatabaseService> database,
                                std::shared_ptr<AdminPasswordLocalSource> admin);

// Shows the welcome over the window of `context` when this is a first start, once the
// stored settings have loaded. Uses the application's services.
QCoro::Task<> offerWelcome(QWidget* context);

}  // namespace FirstStart

}  // namespace settings
