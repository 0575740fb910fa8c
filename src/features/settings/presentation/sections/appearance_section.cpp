#include "features/settings/presentation/sections/appearance_section.h"

#include "core/localization/localization.h"
#include "core/widgets/app_label.h"
#include "core/widgets/material_icon_view.h"
#include "core/widgets/wrap_layout.h"
#include "features/settings/presentation/theme/settings_theme_extension.h"
#include "features/settings/presentation/widgets/settings_card.h"
#include "features/settings/presentation/widgets/settings_switch_tile.h"

#include <QPainter>
#include <QVBoxLayout>

namespace settings {

namespace {
QString iconFor(ThemeModeOption option) {
    switch (option) {
    case ThemeModeOption::light: return QStringLiteral("light_mode");
    case ThemeModeOption::dark: return QStringLiteral("dark_mode");
    case ThemeModeOption::system: return QStringLiteral("desktop_windows");
    }
    return {};
}
}  // namespace

ThemeSwatch::ThemeSwatch(ThemeModeOption option, bool selected, std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent),
      option_(option),
      selected_(!selected),
      icon_(new MaterialIconView(iconFor(option), 24, ThemeColor())),
      label_(new AppLabel(label(option), AppTextStyles::bodySmall())) {
    setCursor(Qt::PointingHandCursor);
    setFixedWidth(100);
    setAccessibleName(label(option));
    label_->setAlignment(Qt::AlignHCenter);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 14, 8, 12);
    column->setSpacing(6);
    column->addWidget(icon_, 0, Qt::AlignHCenter);
    column->addWidget(label_);
    setSelected(selected);
    // The muted colour is a fixed one of each theme.
    AppTheme::onChange(this, [this] { applyColors(); });
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap) onTap();
    });
}

QString ThemeSwatch::label(ThemeModeOption option) {
    switch (option) {
    case ThemeModeOption::light: return trKey("settings.appearance.light");
    case ThemeModeOption::dark: return trKey("settings.appearance.dark");
    case ThemeModeOption::system: return trKey("settings.appearance.system");
    }
    return {};
}

QSize ThemeSwatch::sizeHint() const { return {100, layout()->sizeHint().height()}; }

void ThemeSwatch::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    applyColors();
}

void ThemeSwatch::applyColors() {
    const ThemeColor color = selected_ ? ThemeColor(&AppThemeColors::primary)
                                       : ThemeColor(SettingsThemeContext::settingsColors(this).mutedForeground);
    icon_->setColor(color);
    label_->setColor(color);
    label_->setTextStyle(AppTextStyles::bodySmall().withWeight(selected_ ? 700 : 500));
    update();
}

void ThemeSwatch::paintEvent(QPaintEvent*) {
    const AppThemeColors& c = ThemeContext::colors(this);
    const SettingsThemeColors& s = SettingsThemeContext::settingsColors(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(selected_ ? c.primary : c.outlineVariant, 1));
    painter.setBrush(selected_ ? withOpacity(s.accent, 0.12) : s.tileBackground);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

AppearanceSection::AppearanceSection(AppearanceSettings appearance, std::function<void(AppearanceSettings)> onChanged,
                                     QWidget* parent)
    : QWidget(parent), appearance_(std::move(appearance)), onChanged_(std::move(onChanged)) {
    auto* caption = new AppLabel(trKey("settings.appearance.theme"), AppTextStyles::body().withWeight(500));
    caption->setColor(AppThemeColors::Role(&AppThemeColors::onSurface));
    auto* swatchRow = new QWidget;
    auto* wrap = new WrapLayout(swatchRow, 12, 12);
    wrap->setContentsMargins(0, 0, 0, 0);
    for (ThemeModeOption option : {ThemeModeOption::light, ThemeModeOption::dark, ThemeModeOption::system}) {
        auto* swatch = new ThemeSwatch(option, appearance_.themeMode == option, [this, option] {
            if (onChanged_) onChanged_(appearance_.copyWith({.themeMode = option}));
        });
        swatches_ << swatch;
        wrap->addWidget(swatch);
    }
    const SectionSwitch<AppearanceSettings> switches[] = {
        {"settings.appearance.compactDensity", "settings.appearance.compactDensityDesc",
         &AppearanceSettings::compactDensity},
        {"settings.appearance.animations", "settings.appearance.animationsDesc",
         &AppearanceSettings::animationsEnabled},
        {"settings.appearance.largeText", "settings.appearance.largeTextDesc", &AppearanceSettings::largeText},
    };
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(caption);
    column->addWidget(swatchRow);
    column->addSpacing(8);
    addSectionSwitches<AppearanceSettings>(column, tiles_, appearance_, switches, [this](AppearanceSettings next) {
        if (onChanged_) onChanged_(next);
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        new SettingsCard(trKey("settings.appearance.title"), trKey("settings.appearance.description"), body));
}

void AppearanceSection::setSection(const AppearanceSettings& appearance) {
    appearance_ = appearance;
    for (ThemeSwatch* swatch : swatches_) swatch->setSelected(swatch->option() == appearance.themeMode);
    tiles_[0]->setValue(appearance.compactDensity);
    tiles_[1]->setValue(appearance.animationsEnabled);
    tiles_[2]->setValue(appearance.largeText);
}

}  // namespace settings
