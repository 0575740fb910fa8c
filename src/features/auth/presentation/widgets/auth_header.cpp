#include "features/auth/presentation/widgets/auth_header.h"

#include "core/widgets/app_label.h"
#include "core/widgets/app_logo.h"
#include "core/widgets/screen_scale.h"

#include <QVBoxLayout>

#include <algorithm>

namespace auth {

AuthHeader::AuthHeader(const QString& title, const QString& subtitle, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("AuthHeader"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    logo_ = new AppLogo(80, this);
    column->addWidget(logo_, 0, Qt::AlignHCenter);
    column->addSpacing(24);
    title_ = new AppLabel(title, AppTextStyles::largeTitle().withSize(26).withWeight(700), this);
    title_->setColor(&AppThemeColors::onSurface);
    title_->setAlignment(Qt::AlignHCenter);
    title_->setMaxLines(2);
    column->addWidget(title_);
    column->addSpacing(8);
    subtitle_ = new AppLabel(subtitle, AppTextStyles::body(), this);
    subtitle_->setColor(&AppThemeColors::onSurfaceVariant);
    subtitle_->setAlignment(Qt::AlignHCenter);
    subtitle_->setMaxLines(0);
    column->addWidget(subtitle_);
    rescale();
    connect(&ScreenScale::instance(), &ScreenScale::changed, this, [this] { rescale(); });
}

void AuthHeader::setTexts(const QString& title, const QString& subtitle) {
    title_->setText(title);
    subtitle_->setText(subtitle);
}

void AuthHeader::rescale() { logo_->setLogoSize(std::clamp(ScreenScale::instance().w(80), 60.0, 100.0)); }

}  // namespace auth
