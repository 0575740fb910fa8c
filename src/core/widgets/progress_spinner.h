#pragma once

#include "core/theme/app_theme.h"

#include "core/widgets/looping_widget.h"

// An indeterminate circular progress indicator; it animates only while visible.
class ProgressSpinner : public LoopingWidget {
    Q_OBJECT
public:
    ProgressSpinner(int diameter, qreal strokeWidth, const ThemeColor& color, QWidget* parent = nullptr);

    void setColor(const ThemeColor& color);
    bool isAnimating() const { return isRunning(); }
    QSize sizeHint() const override { return {diameter_, diameter_}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int diameter_;
    qreal stroke_;
    ThemeColor color_;
};
