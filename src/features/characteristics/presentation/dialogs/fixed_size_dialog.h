#pragma once

#include "core/dialogs/app_dialog.h"
#include "core/theme/app_decorations.h"
#include "core/theme/app_theme_colors.h"

class QScrollArea;
class QVBoxLayout;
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

// A see-through scrolling list without a sideways bar; its content widget and layout
// (no margins, the given spacing) come back through host and list.
QScrollArea* scrollingList(QWidget* parent, int spacing, QWidget** host, QVBoxLayout** list);

// The shared card style in the active theme.
BoxDecoration cardOf(const QWidget* context);

}  // namespace characteristics
