#include "features/settings/presentation/widgets/cards/logo_upload_card.h"

#include "core/localization/localization.h"
#include "core/widgets/app_label.h"
#include "core/widgets/material_icon_view.h"
#include "features/settings/presentation/theme/settings_theme_extension.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace settings {

LogoUploadCard::LogoUploadCard(std::optional<QString> logoPath, QWidget* parent)
    : DecoratedBox(
          [](const DecoratedBox& box) {
              BoxDecoration d;
              d.fill = SettingsThemeContext::settingsColors(&box).panelBackground;
              d.border = ThemeContext::colors(&box).outlineVariant;
              d.borderWidth = 1.5;
              d.radii = CornerRadii::all(12);
              return d;
          },
          parent),
      icon_(new MaterialIconView(QString(), 28, AppThemeColors::Role(&AppThemeColors::onPrimary))),
      action_(new AppLabel(QString(), AppTextStyles::body().withWeight(600))) {
    setFixedWidth(260);
    auto* badge = new DecoratedBox([](const DecoratedBox& box) {
        BoxDecoration d;
        d.fill = ThemeContext::colors(&box).primary;
        d.radii = CornerRadii::all(14);
        return d;
    });
    badge->setFixedSize(56, 56);
    auto* badgeRow = new QHBoxLayout(badge);
    badgeRow->setContentsMargins(0, 0, 0, 0);
    badgeRow->addWidget(icon_, 0, Qt::AlignCenter);
    action_->setColor(AppThemeColors::Role(&AppThemeColors::onSurface));
    action_->setAlignment(Qt::AlignHCenter);
    auto* formats = new AppLabel(trKey("settings.storeInfo.acceptedFormats"), AppTextStyles::bodySmall());
    formats->setColor(AppThemeColors::Role(&AppThemeColors::onSurfaceVariant));
    formats->setAlignment(Qt::AlignHCenter);
    formats->setMaxLines(2);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 20, 16, 20);
    column->setSpacing(8);
    column->addWidget(badge, 0, Qt::AlignHCenter);
    column->addSpacing(4);
    column->addWidget(action_);
    column->addWidget(formats);
    setLogoPath(logoPath);
}

void LogoUploadCard::setLogoPath(const std::optional<QString>& logoPath) {
    const bool has = logoPath.has_value();
    icon_->setIcon(has ? QStringLiteral("image") : QStringLiteral("upload"));
    action_->setText(trKey(has ? "settings.storeInfo.replaceLogo" : "settings.storeInfo.uploadLogo"));
}

}  // namespace settings
