#include "app/my_app.h"

#include "app/destinations.h"
#include "core/dependency_injection/service_locator.h"
#include "core/dialogs/app_confirm_dialog.h"
#include "core/dialogs/dialog_utils.h"
#include "core/localization/localization.h"
#include "core/navigation/app_navigator.h"
#include "core/startup/startup_gate.h"
#include "core/state/effective_settings.h"
#include "core/storage/app_paths_service.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_scroll_behavior.h"
#include "features/auth/data/datasources/offline_shop_mark.h"
#include "features/auth/data/models/auth_user_model.h"
#include "features/auth/presentation/cubit/auth_cubit.h"
#include "features/auth/presentation/screens/auth_gate.h"
#include "features/auth/presentation/widgets/auth_deep_link_listener.h"
#include "features/home/presentation/widgets/home_shell.h"
#include "features/landing_page/presentation/screens/landing_page.h"
#include "features/organization/presentation/screens/organization_gate.h"
#include "features/settings/presentation/cubit/settings_cubit.h"
#include "features/settings/presentation/dialogs/welcome_dialog.h"
#include "features/update/presentation/screens/update_gate.h"

#include <QDialog>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

MyApp::MyApp(DeepLinkService* deepLinkService, std::optional<QUrl> startupLink, bool isFirstRun, QWidget* parent)
    : QWidget(parent),
      deepLinkService_(deepLinkService),
      startupLink_(std::move(startupLink)),
      isFirstRun_(isFirstRun),
      stack_(new QStackedWidget(this)) {
    setObjectName(QStringLiteral("MyApp"));
    AppScrollBehavior::install();
    registerDestinations();
    // Loading the settings also starts the business-settings sync in the background.
    settingsCubit_ = serviceLocator().get<SettingsCubit>();
    authCubit_ = serviceLocator().get<auth::AuthCubit>();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(stack_);

    // Density, text size and motion apply to every open window as soon as they change.
    const auto applyAppearance = [] {
        const EffectiveSettingsValues& v = EffectiveSettings::current();
        AppTheme::setAppearance({v.compactDensity, v.largeText, v.animationsEnabled});
    };
    applyAppearance();
    connect(&EffectiveSettings::instance(), &EffectiveSettings::changed, this, applyAppearance);

    applySettings(false);
    connect(settingsCubit_.get(), &CubitBase::stateChanged, this, [this] { applySettings(true); });

    gate_ = makeStartupGate(isFirstRun_);
    rootNavigatorKey().replaceAll(gate_);
    rootNavigatorKey().attach(stack_);
    listener_ = new auth::AuthDeepLinkListener(
        authCubit_, deepLinkService_, startupLink_, [this](bool firstRun) { return makeStartupGate(firstRun); }, this);
    listener_->setSignedOutPage([this]() -> QWidget* {
        if (!std::exchange(offlineSignOut_, false)) return nullptr;
        return offlineRoad();
    });
}

MyApp::~MyApp() {
    if (authCubit_) authCubit_->close();
}

StartupGate* MyApp::makeStartupGate(bool isFirstRun) {
    StartupGate::Roads roads;
    roads.online = [this](bool firstRun) { return makeAuthGate(firstRun); };
    // Without the backend there is no sign-in and no first-run page.
    roads.offline = [this] { return offlineRoad(); };
    return new StartupGate(isFirstRun, std::move(roads));
}

QWidget* MyApp::makeAuthGate(bool isFirstRun) {
    auto* gate = new auth::AuthGate(authCubit_, isFirstRun, [this](const auth::AuthUserModel& user, bool firstRun) {
        return signedInRoad(user, firstRun);
    });
    // A shop once used without an account stays reachable that way at every start.
    if (offlineShopMark().isSet()) gate->setOfflineRoad([this] { return offlineRoad(); });
    return gate;
}

auth::OfflineShopMark MyApp::offlineShopMark() {
    return auth::OfflineShopMark(serviceLocator().get<AppPathsService>()->root());
}

QWidget* MyApp::signedInRoad(const auth::AuthUserModel& user, bool isFirstRun) {
    // The account's backend rows, then the update check, then the first-run page or home.
    auto* gate = new OrganizationGate(user, [this, isFirstRun] {
        return new UpdateGate([this, isFirstRun] { return isFirstRun ? firstRunRoad() : homeShell(false); });
    });
    // Without the rows the shop still opens offline, as it does without an account.
    gate->setWaysOut([this] { return offlineRoad(); }, [this] { signOut(false); });
    return gate;
}

QWidget* MyApp::offlineRoad() {
    offlineShopMark().set();
    return new UpdateGate([this] { return homeShell(true); });
}

// The first-run page; once a profile is saved, a new account gate, no longer a first run.
QWidget* MyApp::firstRunRoad() {
    auto* road = new QWidget;
    road->setObjectName(QStringLiteral("FirstRunRoad"));
    auto* column = new QVBoxLayout(road);
    column->setContentsMargins(0, 0, 0, 0);
    auto* landing = new LandingPage;
    column->addWidget(landing);
    QObject::connect(
        landing, &LandingPage::profileSaved, road,
        [this, column, landing = QPointer<LandingPage>(landing)] {
            if (!landing) return;
            column->removeWidget(landing);
            landing->hide();
            landing->deleteLater();
            column->addWidget(makeAuthGate(false));
        },
        Qt::QueuedConnection);
    return road;
}

QWidget* MyApp::homeShell(bool offline) {
    // The sidebar's sign-out: not awaited, the account state leads on.
    auto* shell = new HomeShell([self = QPointer<MyApp>(this), offline] {
        if (self) self->signOut(offline);
    });
    // Once the shell is in the window: a first start's welcome over it.
    QTimer::singleShot(0, shell, [shell] { settings::FirstStart::offerWelcome(shell); });
    return shell;
}

QCoro::Task<> MyApp::signOut(bool offline) {
    if (askingToSignOut_) co_return;
    QPointer<MyApp> self(this);
    askingToSignOut_ = true;
    AppConfirmDialog::Options options;
    options.title = trKey("nav.signOutConfirmTitle");
    options.message = trKey(offline ? "nav.signOutConfirmOffline" : "nav.signOutConfirmMessage");
    options.icon = QStringLiteral("logout");
    // The brand blue: the dialog is white in both themes.
    options.iconColor = QColor(0x00, 0x41, 0xC8);
    options.iconBackgroundColor = QColor(0x00, 0x41, 0xC8, 0x1A);
    options.confirmLabel = trKey("nav.logout");
    auto* dialog = new AppConfirmDialog(options, window());
    dialog->setObjectName(QStringLiteral("SignOutDialog"));
    auto asked = awaitDialog(dialog);
    const int answer = co_await std::move(asked);
    if (!self) co_return;
    askingToSignOut_ = false;
    if (answer != QDialog::Accepted) co_return;

    const std::shared_ptr<auth::AuthCubit> cubit = authCubit_;
    offlineSignOut_ = offline;
    auto leaving = cubit->logout();
    co_await std::move(leaving);
    if (!self) co_return;
    // A signed-out state led the listener on; a session dropped here while the service could
    // not be told (an error state) leaves offline use to go back to the shop from here.
    if (offline && !auth::holds<auth::Unauthenticated>(cubit->state())) {
        offlineSignOut_ = false;
        rootNavigatorKey().replaceAll(offlineRoad());
    }
}

StartupGate* MyApp::startupGate() const { return gate_; }

bool MyApp::wantsDarkTheme() const {
    switch (settingsCubit_->state().settings.appearance.themeMode) {
    case ThemeModeOption::light: return false;
    case ThemeModeOption::dark: return true;
    case ThemeModeOption::system: break;
    }
    return AppTheme::systemPrefersDark();
}

void MyApp::applySettings(bool animated) {
    const bool dark = wantsDarkTheme();
    if (animated && dark == AppTheme::isDark()) return;
    AppTheme::apply(dark, animated);
}
