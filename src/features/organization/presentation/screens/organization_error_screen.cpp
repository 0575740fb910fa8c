#include "features/organization/presentation/screens/organization_error_screen.h"

#include "core/localization/localization.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_label.h"

#include <QVBoxLayout>

OrganizationErrorScreen::OrganizationErrorScreen(QString message, std::function<void()> onRetry, QWidget* parent)
    : MessageScreen({.icon = QStringLiteral("error_outline"),
                     .iconSize = 64,
                     .iconColor = &AppThemeColors::error,
                     .iconGap = 20,
                     .maxWidth = 440,
                     .margins = QMargins(24, 24, 24, 24)},
                    parent) {
    setObjectName(QStringLiteral("OrganizationErrorScreen"));
    messageLabel()->setText(message);
    // The messages are English sentences in either language: keep their punctuation in place.
    messageLabel()->setLayoutDirection(message.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    column()->addSpacing(28);
    retry_ = new PrimaryButton(QString(), std::move(onRetry), QStringLiteral("refresh"), content());
    retry_->setObjectName(QStringLiteral("tryAgainButton"));
    column()->addWidget(retry_, 0, Qt::AlignHCenter);

    retranslate();
    connect(&Localization::instance(), &Localization::localeChanged, this, [this] { retranslate(); });
}

void OrganizationErrorScreen::retranslate() {
    titleLabel()->setText(trKey("organization.setupErrorTitle"));
    retry_->setLabel(trKey("organization.tryAgain"));
}
