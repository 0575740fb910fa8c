#include "features/settings/presentation/widgets/settings_section_title.h"

#include "core/widgets/app_label.h"

#include <QVBoxLayout>

namespace settings {

SettingsSectionTitle::SettingsSectionTitle(const QString& title, const QString& caption, QWidget* parent)
    : QWidget(parent),
      title_(new AppLabel(title, AppTextStyles::caption())),
      caption_(new AppLabel(caption, AppTextStyles::bodySmall())) {
    title_->setColor(AppThemeColors::Role(&AppThemeColors::onSurface));
    caption_->setColor(AppThemeColors::Role(&AppThemeColors::info));
    caption_->setMaxLines(2);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(title_);
    column->addWidget(caption_);
}

}  // namespace settings
