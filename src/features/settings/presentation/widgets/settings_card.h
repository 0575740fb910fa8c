#pragma once

#include "core/theme/app_theme.h"
#include "core/widgets/decorated_box.h"

class AppLabel;
class QVBoxLayout;

namespace settings {

// The frame of every settings card: title, subtitle, a divider and the body, with an
// optional accent strip along the left edge.
class SettingsCard : public DecoratedBox {
    Q_OBJECT
public:
    SettingsCard(const QString& title, const QString& subtitle, QWidget* child, ThemeColor accentColor = {},
                 QWidget* parent = nullptr);

    QWidget* child() const { return child_; }
    AppLabel* titleLabel() const { return title_; }
    AppLabel* subtitleLabel() const { return subtitle_; }
    const ThemeColor& accentColor() const { return accent_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppLabel* title_;
    AppLabel* subtitle_;
    QWidget* child_;
    ThemeColor accent_;  // invalid: no strip
};

}  // namespace settings
