#pragma once

#include "core/dialogs/app_dialog.h"
#include "core/theme/app_decorations.h"
#include "core/theme/app_theme_colors.h"

class QWidget;

namespace characteristics {

// An AppDialog whose card has one fixed size, shrunk only to fit the window.
class FixedSizeDialog : public AppDialog {
    Q_OBJECT
public:
    FixedSizeDialog(QSize size, QWidget* parent = nullptr);

protected:
    QSize cardSizeFor(const QSize& windowSize) const override;

private:
    QSize size_;
};

// The shared card style in the active theme.
BoxDecoration cardOf(const QWidget* context);

// A one-pixel line in a theme role.
QWidget* themedDivider(AppThemeColors::Role role, QWidget* parent);

}  // namespace characteristics
