#include "app/my_app.h"

#include "app/destinations.h"
#include "core/dependency_injection/service_locator.h"
#include "core/navigation/app_navigator.h"
#include "core/startup/startup_gate.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_scroll_behavior.h"
#include "features/home/presentation/home_shell.h"
#include "features/landing_page/presentation/landing_page.h"
#include "features/settings/presentation/cubit/settings_cubit.h"
#include "features/update/presentation/screens/update_gate.h"

#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QWidget* homeShell() { return new HomeShell; }

// The first-run page, then the home shell once a profile is saved.
QWidget* firstRunRoad() {
    auto* road = new QWidget;
    road->setObjectName(QStringLiteral("FirstRunRoad"));
    auto* column = new QVBoxLayout(road);
    column->setContentsMargins(0, 0, 0, 0);
    auto* landing = new LandingPage;
    column->addWidget(landing);
    QObject::connect(landing, &LandingPage::profileSaved, road, [road, column, landing = QPointer<LandingPage>(landing)] {
        if (!landing) return;
        column->removeWidget(landing);
        landing->hide();
        landing->deleteLater();
        column->addWidget(homeShell());
    }, Qt::QueuedConnection);
    return road;
}

}  // namespace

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
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(stack_);

    applySettings(false);
    connect(settingsCubit_.get(), &CubitBase::stateChanged, this, [this] { applySettings(true); });

    StartupGate::Roads roads;
    // Until sign-in exists, the reachable road is the one after it: the first-run page
    // or the home shell.
    roads.online = [](bool firstRun) { return firstRun ? firstRunRoad() : homeShell(); };
    roads.offline = [] { return new UpdateGate(&homeShell); };
    gate_ = new StartupGate(isFirstRun_, std::move(roads));
    rootNavigatorKey().replaceAll(gate_);
    rootNavigatorKey().attach(stack_);
}

MyApp::~MyApp() = default;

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
