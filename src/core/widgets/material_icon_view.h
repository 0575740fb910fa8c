#pragma once

#include "core/theme/app_theme.h"

#include <QWidget>

// One Material icon glyph at a fixed size in a theme colour.
class MaterialIconView : public QWidget {
    Q_OBJECT
public:
    MaterialIconView(const QString& name, int size, const ThemeColor& color, QWidget* parent = nullptr);

    void setIcon(const QString& name);
    QString icon() const { return name_; }
    void setColor(const ThemeColor& color);
    void setIconSize(int size);
    int iconSize() const { return size_; }

    QSize sizeHint() const override { return {size_, size_}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    int size_;
    ThemeColor color_;
};
