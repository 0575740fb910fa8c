#pragma once

#include "core/theme/app_theme.h"

#include <QMargins>
#include <QString>
#include <QWidget>

class AppLabel;
class QVBoxLayout;

// A page that stands in place of the whole window to say one thing: a large icon, a
// headline and a message in a centred column, then what the screen adds below them
// (a button, a panel). Painted over the theme's background.
class MessageScreen : public QWidget {
    Q_OBJECT
public:
    struct Look {
        QString icon;
        int iconSize = 64;
        ThemeColor iconColor;
        int iconGap = 20;      // between the icon and the headline
        int maxWidth = 440;    // of the column
        QMargins margins;      // around the column
        bool scrolls = false;  // within a scroll area, for content taller than the window
    };

    AppLabel* titleLabel() const { return title_; }
    AppLabel* messageLabel() const { return message_; }

protected:
    MessageScreen(const Look& look, QWidget* parent);

    // The centred column, holding the icon, the headline and the message so far.
    QWidget* content() const { return content_; }
    QVBoxLayout* column() const { return column_; }

    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* content_;
    QVBoxLayout* column_;
    AppLabel* title_;
    AppLabel* message_;
};
