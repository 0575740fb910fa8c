#include "features/settings/presentation/widgets/settings_card.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_label.h"
#include "features/settings/presentation/widgets/settings_divider.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace settings {

SettingsCard::SettingsCard(const QString& title, const QString& subtitle, QWidget* child, ThemeColor accentColor,
                           QWidget* parent)
    : DecoratedBox(
          [](const DecoratedBox& box) {
              AppDecorations::CardOptions options;
              options.context = &box;
              options.color = ThemeContext::colors(&box).surface;
              options.borderColor = ThemeContext::colors(&box).outlineVariant;
              return AppDecorations::card(options);
          },
          parent),
      title_(new AppLabel(title, AppTextStyles::title().withSize(16).withWeight(600))),
      subtitle_(new AppLabel(subtitle, AppTextStyles::bodySmall())),
      child_(child),
      accent_(std::move(accentColor)) {
    title_->setColor(AppThemeColors::Role(&AppThemeColors::onSurface));
    subtitle_->setColor(AppThemeColors::Role(&AppThemeColors::onSurfaceVariant));
    subtitle_->setMaxLines(2);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(0);
    column->addWidget(title_);
    column->addSpacing(4);
    column->addWidget(subtitle_);
    column->addSpacing(16);
    column->addWidget(new SettingsDivider);
    column->addSpacing(20);
    if (child_) column->addWidget(child_);
}

void SettingsCard::paintEvent(QPaintEvent* event) {
    DecoratedBox::paintEvent(event);
    if (!accent_.isValid()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = boxRect();
    painter.setClipPath(roundedRectPath(box, decoration().radii));
    painter.fillRect(QRectF(box.left(), box.top(), 3, box.height()), accent_.resolve());
}

}  // namespace settings
