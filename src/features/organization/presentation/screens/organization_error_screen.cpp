#include "features/organization/presentation/screens/organization_error_screen.h"

#include "core/localization/localization.h"
#include "core/theme/text_button_style.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_label.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

OrganizationErrorScreen::OrganizationErrorScreen(QString messageKey, Actions actions, QWidget* parent)
    : MessageScreen({.icon = QStringLiteral("error_outline"),
                     .iconSize = 64,
                     .iconColor = &AppThemeColors::error,
                     .iconGap = 20,
                     .maxWidth = 440,
                     .margins = QMargins(24, 24, 24, 24)},
                    parent),
      messageKey_(std::move(messageKey)) {
    setObjectName(QStringLiteral("OrganizationErrorScreen"));
    column()->addSpacing(28);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    retry_ = new PrimaryButton(QString(), std::move(actions.retry), QStringLiteral("refresh"), content());
    retry_->setObjectName(QStringLiteral("tryAgainButton"));
    buttons->addWidget(retry_);
    if (actions.continueOffline) {
        offline_ =
            new SecondaryButton(QString(), std::move(actions.continueOffline), QStringLiteral("cloud_off"), content());
        offline_->setObjectName(QStringLiteral("continueOfflineButton"));
        buttons->addWidget(offline_);
    }
    buttons->addStretch(1);
    column()->addLayout(buttons);
    if (actions.signOut) {
        column()->addSpacing(12);
        signOut_ = new QPushButton(content());
        signOut_->setObjectName(QStringLiteral("signOutButton"));
        signOut_->setAutoDefault(false);
        signOut_->setCursor(Qt::PointingHandCursor);
        styleTextButton(signOut_, 32, 8);
        connect(signOut_, &QPushButton::clicked, this, [signOut = std::move(actions.signOut)] { signOut(); });
        column()->addWidget(signOut_, 0, Qt::AlignHCenter);
    }

    retranslate();
    connect(&Localization::instance(), &Localization::localeChanged, this, [this] { retranslate(); });
}

void OrganizationErrorScreen::retranslate() {
    titleLabel()->setText(trKey("organization.setupErrorTitle"));
    messageLabel()->setText(trKey(messageKey_));
    retry_->setLabel(trKey("organization.tryAgain"));
    if (offline_) offline_->setLabel(trKey("organization.continueOffline"));
    if (signOut_) signOut_->setText(trKey("organization.signOut"));
}
