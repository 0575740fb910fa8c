#include "features/organization/presentation/screens/organization_error_screen.h"

#include "core/localization/localization.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/material_icon_view.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

OrganizationErrorScreen::OrganizationErrorScreen(QString message, std::function<void()> onRetry, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("OrganizationErrorScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    auto* row = new QHBoxLayout;
    auto* content = new QWidget(this);
    content->setMaximumWidth(440);
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addStretch(1);
    row->addWidget(content, 100);
    row->addStretch(1);
    outer->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);

    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new MaterialIconView(QStringLiteral("error_outline"), 64, &AppThemeColors::error, content), 0,
                      Qt::AlignHCenter);
    column->addSpacing(20);
    title_ = new AppLabel(QString(), AppTextStyles::headline(), content);
    title_->setColor(&AppThemeColors::onSurface);
    title_->setAlignment(Qt::AlignHCenter);
    title_->setMaxLines(0);
    column->addWidget(title_);
    column->addSpacing(12);
    message_ = new AppLabel(message, AppTextStyles::body(), content);
    message_->setColor(&AppThemeColors::onSurfaceVariant);
    message_->setAlignment(Qt::AlignHCenter);
    message_->setMaxLines(0);
    // The messages are English sentences in either language: keep their punctuation in place.
    message_->setLayoutDirection(message.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    column->addWidget(message_);
    column->addSpacing(28);
    retry_ = new PrimaryButton(QString(), std::move(onRetry), QStringLiteral("refresh"), content);
    retry_->setObjectName(QStringLiteral("tryAgainButton"));
    column->addWidget(retry_, 0, Qt::AlignHCenter);

    retranslate();
    connect(&Localization::instance(), &Localization::localeChanged, this, [this] { retranslate(); });
    AppTheme::onChange(this, [this] { update(); });
}

void OrganizationErrorScreen::retranslate() {
    title_->setText(trKey("organization.setupErrorTitle"));
    retry_->setLabel(trKey("organization.tryAgain"));
}

void OrganizationErrorScreen::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ThemeContext::colors(this).background);
}
