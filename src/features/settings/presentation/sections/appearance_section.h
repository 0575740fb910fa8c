#pragma once

#include "features/settings/data/models/settings_model.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

class AppLabel;
class MaterialIconView;

namespace settings {

class SettingsSwitchTile;

// One theme mode as a tappable tile: an icon over its name.
class ThemeSwatch : public QAbstractButton {
    Q_OBJECT
public:
    ThemeSwatch(ThemeModeOption option, bool selected, std::function<void()> onTap, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    ThemeModeOption option() const { return option_; }
    static QString label(ThemeModeOption option);
    AppLabel* labelView() const { return label_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyColors();

    ThemeModeOption option_;
    bool selected_;
    MaterialIconView* icon_;
    AppLabel* label_;
};

// Theme mode swatches (applied and stored at once) and three appearance switches.
class AppearanceSection : public QWidget {
    Q_OBJECT
public:
    AppearanceSection(AppearanceSettings appearance, std::function<void(AppearanceSettings)> onChanged,
                      QWidget* parent = nullptr);

    void setSection(const AppearanceSettings& appearance);
    // light, dark, system
    QList<ThemeSwatch*> swatches() const { return swatches_; }
    // compact density, animations, large text
    QList<SettingsSwitchTile*> tiles() const { return tiles_; }

private:
    AppearanceSettings appearance_;
    std::function<void(AppearanceSettings)> onChanged_;
    QList<ThemeSwatch*> swatches_;
    QList<SettingsSwitchTile*> tiles_;
};

}  // namespace settings
