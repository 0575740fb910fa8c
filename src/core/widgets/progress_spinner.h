#pragma once

#include "core/theme/app_theme.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

// An indeterminate circular progress indicator; it animates only while visible.
class ProgressSpinner : public QWidget {
    Q_OBJECT
public:
    ProgressSpinner(int diameter, qreal strokeWidth, const ThemeColor& color, QWidget* parent = nullptr);

    void setColor(const ThemeColor& color);
    bool isAnimating() const { return timer_.isActive(); }
    QSize sizeHint() const override { return {diameter_, diameter_}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int diameter_;
    qreal stroke_;
    ThemeColor color_;
    QTimer timer_;
    QElapsedTimer clock_;
};
