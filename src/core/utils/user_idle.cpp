#include "core/utils/user_idle.h"

#include <QCoreApplication>
#include <QEvent>

UserIdle::UserIdle(std::chrono::milliseconds after, QObject* parent) : QObject(parent) {
    timer_.setSingleShot(true);
    timer_.setInterval(after);
    connect(&timer_, &QTimer::timeout, this, &UserIdle::idle);
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
    timer_.start();
}

UserIdle::~UserIdle() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool UserIdle::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
            timer_.start();
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}
