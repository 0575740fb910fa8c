#include "app/my_app.h"

#include "app/destinations.h"
#include "core/dependency_injection/service_locator.h"
#include "core/navigation/app_navigator.h"
#include "core/startup/startup_gate.h"
#include "core/state/effective_settings.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_scroll_behavior.h"
#include "features/auth/data/models/auth_user_model.h"
#include "features/auth/presentation/cubit/auth_cubit.h"
#include "features/auth/presentation/screens/auth_gate.h"
#include "features/auth/presentation/widgets/auth_deep_link_listener.h"
#include "features/home/presentation/home_shell.h"
#include "features/landing_page/presentation/landing_page.h"
#include "features/organization/presentation/screens/organization_gate.h"
#include "features/settings/presentation/cubit/settings_cubit.h"
#include "features/settings/presentation/widgets/dialogs/welcome_dialog.h"
#include "features/update/presentation/screens/update_gate.h"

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
    listener_ = new auth::AuthDeepLinkListener(authCubit_, deepLinkService_, startupLink_,
                                               [this](bool firstRun) { return makeStartupGate(firstRun); }, this);
}

MyApp::~MyApp() {
    if (authCubit_) authCubit_->close();
}

StartupGate* MyApp::makeStartupGate(bool isFirstRun) {
    StartupGate::Roads roads;
    roads.online = [this](bool firstRun) { return makeAuthGate(firstRun); };
    // Without the backend there is no sign-in and no first-run page.
    roads.offline = [this] { return new UpdateGate([this] { return homeShell(); }); };
    return new StartupGate(isFirstRun, std::move(roads));
}

QWidget* MyApp::makeAuthGate(bool isFirstRun) {
    return new auth::AuthGate(authCubit_, isFirstRun,
                              [this](const auth::AuthUserModel& user, bool firstRun) { return signedInRoad(user, firstRun); });
}

QWidget* MyApp::signedInRoad(const auth::AuthUserModel& user, bool isFirstRun) {
    // The account's backend rows, then the update check, then the first-run page or home.
    return new OrganizationGate(user, [this, isFirstRun] {
        return new UpdateGate([this, isFirstRun] { return isFirstRun ? firstRunRoad() : homeShell(); });
    });
}

// The first-run page; once a profile is saved, a new account gate, no longer a first run.
QWidget* MyApp::firstRunRoad() {
    auto* road = new QWidget;
    road->setObjectName(QStringLiteral("FirstRunRoad"));
    auto* column = new QVBoxLayout(road);
    column->setContentsMargins(0, 0, 0, 0);
    auto* landing = new LandingPage;
    column->addWidget(landing);
    QObject::connect(landing, &LandingPage::profileSaved, road, [this, column, landing = QPointer<LandingPage>(landing)] {
        if (!landing) return;
        column->removeWidget(landing);
        landing->hide();
        landing->deleteLater();
        column->addWidget(makeAuthGate(false));
    }, Qt::QueuedConnection);
    return road;
}

QWidget* MyApp::homeShell() {
    // The sidebar's sign-out: not awaited, the account state leads on.
    auto* shell = new HomeShell([cubit = std::weak_ptr<auth::AuthCubit>(authCubit_)] {
        if (auto held = cubit.lock()) held->logout();
    });
    // Once the shell is in the window: a first start's welcome over it.
    QTimer::singleShot(0, shell, [shell] { settings::FirstStart::offerWelcome(shell); });
    return shell;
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
