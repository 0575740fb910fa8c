#pragma once

#include "core/widgets/decorated_box.h"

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

}  // namespace settings
