#pragma once

#include "core/theme/app_theme.h"

#include <QWidget>

// One line of sidebar text, cut with an ellipsis to the width it is given.
class SidebarText : public QWidget {
public:
    SidebarText(const QFont& font, const ThemeColor& color, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return text_; }
    void setColor(const ThemeColor& color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    ThemeColor color_;
};
