#include "core/widgets/screen_scale.h"

#include <QEvent>
#include <QWidget>

ScreenScale& ScreenScale::instance() {
    static ScreenScale* scale = new ScreenScale;
    return *scale;
}

void ScreenScale::track(QWidget* window) {
    if (window_) window_->removeEventFilter(this);
    window_ = window;
    if (!window) return;
    window->installEventFilter(this);
    setWindowSize(window->size());
}

void ScreenScale::setWindowSize(const QSize& size) {
    if (size == size_ || size.isEmpty()) return;
    size_ = size;
    Q_EMIT changed();
}

bool ScreenScale::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Resize) setWindowSize(window_->size());
    return QObject::eventFilter(watched, event);
}
