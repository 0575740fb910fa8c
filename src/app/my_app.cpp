#include "app/my_app.h"

#include <QVBoxLayout>

MyApp::MyApp(DeepLinkService* deepLinkService, std::optional<QUrl> startupLink, bool isFirstRun, QWidget* parent)
    : QWidget(parent),
      deepLinkService_(deepLinkService),
      startupLink_(std::move(startupLink)),
      isFirstRun_(isFirstRun) {
    setObjectName(QStringLiteral("MyApp"));
    new QVBoxLayout(this);
}
