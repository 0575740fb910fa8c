#include "core/widgets/looping_widget.h"

#include "core/theme/app_theme.h"

LoopingWidget::LoopingWidget(QWidget* parent) : QWidget(parent) {
    timer_.setInterval(16);
    connect(&timer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    clock_.start();
    AppTheme::onChange(this, [this] {
        if (!AppTheme::motion())
            timer_.stop();
        else if (isVisible())
            timer_.start();
        update();
    });
}

qreal LoopingWidget::seconds(qreal stillAt) const { return AppTheme::motion() ? clock_.elapsed() / 1000.0 : stillAt; }

void LoopingWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (AppTheme::motion()) timer_.start();
}

void LoopingWidget::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    timer_.stop();
}
