#include "features/settings/presentation/widgets/settings_switch_tile.h"

#include "core/widgets/app_label.h"
#include "features/settings/presentation/theme/settings_theme_extension.h"
#include "features/settings/presentation/widgets/settings_switch.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace settings {

SettingsSwitchTile::SettingsSwitchTile(const QString& title, const QString& subtitle, bool value,
                                       std::function<void(bool)> onChanged, bool boxed, QWidget* parent)
    : DecoratedBox({}, parent),
      title_(new AppLabel(title, AppTextStyles::body().withWeight(500))),
      switch_(new SettingsSwitch),
      onChanged_(std::move(onChanged)),
      boxed_(boxed) {
    if (boxed_) {
        setDecoration([](const DecoratedBox& box) {
            BoxDecoration d;
            d.fill = SettingsThemeContext::settingsColors(&box).tileBackground;
            d.border = ThemeContext::colors(&box).outlineVariant;
            d.radii = CornerRadii::all(12);
            return d;
        });
    }
    title_->setColor(AppThemeColors::Role(&AppThemeColors::secondary));
    auto* text = new QVBoxLayout;
    text->setContentsMargins(0, 0, 0, 0);
    text->setSpacing(2);
    text->addWidget(title_);
    if (!subtitle.isEmpty()) {
        subtitle_ = new AppLabel(subtitle, AppTextStyles::bodySmall());
        subtitle_->setColor(AppThemeColors::Role(&AppThemeColors::onSurfaceVariant));
        subtitle_->setMaxLines(2);
        text->addWidget(subtitle_);
    }
    auto* row = new QHBoxLayout(this);
    if (boxed_)
        row->setContentsMargins(16, 12, 16, 12);
    else
        row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(12);
    row->addLayout(text, 1);
    row->addWidget(switch_, 0, Qt::AlignVCenter);
    switch_->setChecked(value);
    switch_->setAccessibleName(title);
    connect(switch_, &QAbstractButton::clicked, this, [this](bool checked) {
        if (onChanged_) onChanged_(checked);
    });
}

void SettingsSwitchTile::setValue(bool value) {
    const QSignalBlocker block(switch_);
    switch_->setChecked(value);
}

bool SettingsSwitchTile::value() const { return switch_->isChecked(); }

}  // namespace settings
