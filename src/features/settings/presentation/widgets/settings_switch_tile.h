#pragma once

#include "core/localization/localization.h"
#include "core/widgets/decorated_box.h"

#include <QList>
#include <QVBoxLayout>

#include <cstddef>
#include <functional>

class AppLabel;

namespace settings {

class SettingsSwitch;

// A title (and optional subtitle) beside a switch; toggling reports the new state. A
// boxed tile sits in its own outlined box.
class SettingsSwitchTile : public DecoratedBox {
    Q_OBJECT
public:
    SettingsSwitchTile(const QString& title, const QString& subtitle, bool value, std::function<void(bool)> onChanged,
                       bool boxed = false, QWidget* parent = nullptr);

    // Shows the held value without reporting it.
    void setValue(bool value);
    bool value() const;
    SettingsSwitch* toggle() const { return switch_; }
    AppLabel* titleLabel() const { return title_; }
    AppLabel* subtitleLabel() const { return subtitle_; }
    bool isBoxed() const { return boxed_; }

private:
    AppLabel* title_;
    AppLabel* subtitle_ = nullptr;
    SettingsSwitch* switch_;
    std::function<void(bool)> onChanged_;
    bool boxed_;
};

// One switch of a settings section: its title and description keys and the field it sets.
template <typename Section>
struct SectionSwitch {
    const char* title;
    const char* subtitle;
    bool Section::*field;
};

// Adds a tile per switch to column and to tiles. A toggle hands `changed` a copy of the
// section as `current` holds it at that moment, with the switch's field set.
template <typename Section, std::size_t N>
void addSectionSwitches(QVBoxLayout* column, QList<SettingsSwitchTile*>& tiles, const Section& current,
                        const SectionSwitch<Section> (&switches)[N], std::function<void(Section)> changed) {
    for (const SectionSwitch<Section>& s : switches) {
        auto* tile = new SettingsSwitchTile(trKey(s.title), trKey(s.subtitle), current.*(s.field),
                                            [&current, field = s.field, changed](bool on) {
                                                Section next = current;
                                                next.*field = on;
                                                changed(next);
                                            });
        tiles << tile;
        column->addWidget(tile);
    }
}

}  // namespace settings
