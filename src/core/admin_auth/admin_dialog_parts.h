#pragma once

#include <QString>

#include <functional>

class AppButton;
class AppDialog;
class AppLabel;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;
class QWidget;

// Pieces the administrator dialogs share.
namespace AdminDialogParts {

// A flat button in the primary colour, greyed while disabled.
QPushButton* textButton(const QString& label, QWidget* parent);
// A dialog of the card width the administrator dialogs use, with its title; answers the
// column to fill.
QVBoxLayout* frame(AppDialog* dialog, const QString& title, AppLabel** titleLabel);
// Red text below a field; hidden while empty.
AppLabel* errorLabel(QWidget* parent);
void setError(AppLabel* label, const QString& text);
// The trailing row of actions.
QHBoxLayout* actionsRow();

// The trailing row added to the column: a flat Cancel, then the primary action, at least
// 120 wide, that calls onPrimary.
struct CancelAndPrimary {
    QPushButton* cancel;
    AppButton* primary;
};
CancelAndPrimary addCancelAndPrimary(QVBoxLayout* column, QWidget* card, const QString& primaryLabel,
                                     std::function<void()> onPrimary);

}  // namespace AdminDialogParts
