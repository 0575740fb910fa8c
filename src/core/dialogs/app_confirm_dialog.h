#pragma once

#include "core/dialogs/app_dialog.h"

#include <QColor>

#include <functional>

class AppLabel;
class QPushButton;

// Asks the user to confirm one action. Confirm closes the dialog (accepted) and then runs
// onConfirm; cancel closes it (rejected). White in both themes, unless followsTheme: then in
// the theme's surface and text colours.
class AppConfirmDialog : public AppDialog {
    Q_OBJECT
public:
    struct Options {
        QString title;
        QString message;
        std::function<void()> onConfirm;
        QString icon;
        QColor iconColor;
        QColor iconBackgroundColor;
        QString confirmLabel;
        bool followsTheme = false;
    };

    explicit AppConfirmDialog(Options options, QWidget* parent = nullptr);

    // A confirmation's button: the fill, text and hover colours, an outline when border is
    // valid; dimmed while disabled; never the default button. For dialogs built like this one.
    static QPushButton* makeButton(const QString& label, const QColor& fill, const QColor& text, const QColor& border,
                                   const QColor& hover, QWidget* parent);

    QPushButton* confirmButton() const { return confirm_; }
    QPushButton* cancelButton() const { return cancel_; }
    AppLabel* titleLabel() const { return title_; }
    AppLabel* messageLabel() const { return message_; }

private:
    Options options_;
    AppLabel* title_;
    AppLabel* message_;
    QPushButton* cancel_;
    QPushButton* confirm_;
};
