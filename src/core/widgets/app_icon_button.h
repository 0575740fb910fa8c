#pragma once

#include "core/theme/app_theme.h"

#include <QAbstractButton>

// A tappable Material icon with a hover and press highlight (a circle, or a rounded
// square when a corner radius is given).
class AppIconButton : public QAbstractButton {
    Q_OBJECT
public:
    AppIconButton(const QString& iconName, int iconSize, const ThemeColor& color, QWidget* parent = nullptr);

    void setIconName(const QString& name);
    QString iconName() const { return icon_; }
    void setColor(const ThemeColor& color);
    void setIconSize(int size);
    // Space around the icon; the button is iconSize + 2 * padding square.
    void setPadding(int padding);
    // < 0: a circular highlight.
    void setCornerRadius(qreal radius);
    void setHighlightColor(const ThemeColor& color) { highlight_ = color; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QString icon_;
    int size_;
    ThemeColor color_;
    ThemeColor highlight_;
    int padding_ = 8;
    qreal radius_ = -1;
};
