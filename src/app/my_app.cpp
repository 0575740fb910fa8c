#include "app/my_app.h"

#include "core/dependency_injection/service_locator.h"
#include "features/settings/presentation/cubit/settings_cubit.h"

#include <QVBoxLayout>

MyApp::MyApp(DeepLinkService* deepLinkService, std::optional<QUrl> startupLink, bool isFirstRun, QWidget* parent)
    : QWidget(parent),
      deepLinkService_(deepLinkService),
      startupLink_(std::move(startupLink)),
      isFirstRun_(isFirstRun) {
    setObjectName(QStringLiteral("MyApp"));
    // Loading the settings also starts the business-settings sync in the background.
    settingsCubit_ = serviceLocator().get<SettingsCubit>();
    new QVBoxLayout(this);
}
