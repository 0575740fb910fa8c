#include "features/settings/presentation/widgets/information_card.h"

#include "core/widgets/app_label.h"
#include "core/widgets/material_icon_view.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace settings {

InformationCard::InformationCard(const QString& icon, const QString& label, const QString& value,
                                 const QString& caption, QWidget* parent)
    : DecoratedBox(
          [](const DecoratedBox& box) {
              AppDecorations::CardOptions options;
              options.context = &box;
              options.color = ThemeContext::colors(&box).surface;
              return AppDecorations::card(options);
          },
          parent),
      label_(new AppLabel(label, AppTextStyles::caption())),
      value_(new AppLabel(value, AppTextStyles::headline().withSize(20).withWeight(600))),
      caption_(new AppLabel(caption, AppTextStyles::bodySmall())) {
    setMinimumWidth(220);
    auto* badge = new DecoratedBox(
        [](const DecoratedBox& box) { return AppDecorations::iconBadge(ThemeContext::colors(&box).primary); });
    badge->setFixedSize(32, 32);
    auto* badgeRow = new QHBoxLayout(badge);
    badgeRow->setContentsMargins(0, 0, 0, 0);
    badgeRow->addWidget(new MaterialIconView(icon, 20, AppThemeColors::Role(&AppThemeColors::primary)), 0,
                        Qt::AlignCenter);
    label_->setColor(AppThemeColors::Role(&AppThemeColors::onSurfaceVariant));
    value_->setColor(AppThemeColors::Role(&AppThemeColors::onSurface));
    caption_->setColor(AppThemeColors::Role(&AppThemeColors::onSurfaceVariant));
    auto* text = new QVBoxLayout;
    text->setContentsMargins(0, 0, 0, 0);
    text->setSpacing(2);
    text->addWidget(label_);
    text->addWidget(value_);
    text->addWidget(caption_);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 16, 20, 16);
    row->setSpacing(14);
    row->addWidget(badge, 0, Qt::AlignTop);
    row->addLayout(text, 1);
}

void InformationCard::setValue(const QString& value, const QString& caption) {
    value_->setText(value);
    caption_->setText(caption);
}

}  // namespace settings
