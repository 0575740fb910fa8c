/*
 * A one-time event filter on the widget waits for its paint event, then queues the callback for
 * the next pass of the event loop. The filter is the widget's child and goes with it.
 */
#include "core/startup/after_paint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

class PaintWatch : public QObject {
public:
    PaintWatch(QWidget* widget, std::function<void()> then) : QObject(widget), then_(std::move(then)) {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched == parent()) {
            watched->removeEventFilter(this);
            // The filter runs before the widget paints, so calling back here would be too early.
            QTimer::singleShot(0, this, [this] {
                // Moved to a local first: the callback may delete the widget, and this object with
                // it.
                const std::function<void()> then = std::move(then_);
                deleteLater();
                then();
            });
        }
        return false;
    }

private:
    std::function<void()> then_;
};

}  // namespace

void afterNextPaint(QWidget* widget, std::function<void()> then) {
    if (widget) new PaintWatch(widget, std::move(then));
}
