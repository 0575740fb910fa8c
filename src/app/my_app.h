#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <memory>
#include <optional>

// The top of the user-interface tree, set into the main window at the end of start-up:
// the root navigator's stack with the start-up gate as its first page, themed from the
// settings and re-themed whenever they change.
class DeepLinkService;
class QStackedWidget;
class SettingsCubit;
class StartupGate;
namespace auth {
class AuthCubit;
class AuthDeepLinkListener;
class OfflineShopMark;
struct AuthUserModel;
}  // namespace auth

class MyApp : public QWidget {
    Q_OBJECT
public:
    MyApp(DeepLinkService* deepLinkService, std::optional<QUrl> startupLink, bool isFirstRun,
          QWidget* parent = nullptr);
    ~MyApp() override;

    DeepLinkService* deepLinkService() const { return deepLinkService_; }
    SettingsCubit* settingsCubit() const { return settingsCubit_.get(); }
    // The one account session of the application.
    const std::shared_ptr<auth::AuthCubit>& authCubit() const { return authCubit_; }
    const std::optional<QUrl>& startupLink() const { return startupLink_; }
    bool isFirstRun() const { return isFirstRun_; }
    QStackedWidget* navigatorStack() const { return stack_; }
    // The first start-up gate (later ones replace it after a sign-in).
    StartupGate* startupGate() const;

    // Whether the settings' theme mode asks for the dark theme now.
    bool wantsDarkTheme() const;

private:
    void applySettings(bool animated);
    StartupGate* makeStartupGate(bool isFirstRun);
    QWidget* makeAuthGate(bool isFirstRun);
    // Where a signed-in account goes on to.
    QWidget* signedInRoad(const auth::AuthUserModel& user, bool isFirstRun);
    QWidget* firstRunRoad();
    // The shop without the hosted service: the update check, then the home shell, never a
    // sign-in or the first-run page.
    QWidget* offlineRoad();
    static auth::OfflineShopMark offlineShopMark();
    // offline: reached without the hosted service (at start or from the set-up error page).
    QWidget* homeShell(bool offline);
    // Asks first; then signs out. Offline use goes back to the offline shop, never to a
    // sign-in it cannot use; online use to the sign-in screen.
    QCoro::Task<> signOut(bool offline);

    DeepLinkService* deepLinkService_;
    std::shared_ptr<SettingsCubit> settingsCubit_;
    std::shared_ptr<auth::AuthCubit> authCubit_;
    auth::AuthDeepLinkListener* listener_ = nullptr;
    std::optional<QUrl> startupLink_;
    bool isFirstRun_;
    QStackedWidget* stack_;
    QPointer<StartupGate> gate_;
    bool askingToSignOut_ = false;
    // A sign-out from offline use is under way: its signed-out state leads to the offline road.
    bool offlineSignOut_ = false;
};
