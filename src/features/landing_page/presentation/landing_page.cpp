#include "features/landing_page/presentation/landing_page.h"

LandingPage::LandingPage(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("LandingPage")); }
