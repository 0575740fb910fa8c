#include "app/my_app.h"

#include <QVBoxLayout>

MyApp::MyApp(std::optional<QUrl> startupLink, bool isFirstRun, QWidget* parent)
    : QWidget(parent), startupLink_(std::move(startupLink)), isFirstRun_(isFirstRun) {
    setObjectName(QStringLiteral("MyApp"));
    new QVBoxLayout(this);
}
