#pragma once

#include <QCoreApplication>
#include <QThread>
#include <QtGlobal>

// The window's objects (the settings the screens act on, the theme, the language's setter)
// belong to the application's main thread. Code on a worker takes a copy of what it needs
// before it leaves, never reads them there.
namespace UiThread {

// True on the application's main thread, and before the application exists.
inline bool isCurrent() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app == nullptr || QThread::currentThread() == app->thread();
}

}  // namespace UiThread

// Stops a debug build where a user-interface object is reached from another thread.
#define AMBREL_ASSERT_UI_THREAD(what) Q_ASSERT_X(UiThread::isCurrent(), what, "reached off the user-interface thread")
