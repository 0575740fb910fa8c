#include "core/utils/user_idle.h"

#include <QCoreApplication>
#include <QEvent>

bool isUserInput(const QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate: return true;
    default: return false;
    }
}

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
    if (isUserInput(event)) timer_.start();
    return QObject::eventFilter(watched, event);
}
