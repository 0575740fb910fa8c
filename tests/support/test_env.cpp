#include "support/test_env.h"

#include <QTest>
#include <QWindow>

#include "core/localization/localization.h"
#include "core/logger/debug_logger.h"
#include "core/storage/preference_store.h"
#include "core/widgets/app_animation.h"
#include "core/widgets/app_snack_bar.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QWidget>

#include <gtest/gtest.h>

namespace {
// A bound for a widget that keeps posting work to itself (a running animation).
constexpr int kFlushPassLimit = 1000;

// Counts the events the application delivers on this thread.
class EventCounter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent*) override {
        ++count;
        return false;
    }
};

QTemporaryDir& tempRoot() {
    static QTemporaryDir dir;
    return dir;
}
}  // namespace

namespace TestEnv {

void isolateProcess() {
    const QString root = tempRoot().path();
    qputenv("HOME", QFile::encodeName(root + QStringLiteral("/home")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data")));
    qputenv("XDG_STATE_HOME", QFile::encodeName(root + QStringLiteral("/state")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root + QStringLiteral("/cache")));
    qputenv("LOCALAPPDATA", QFile::encodeName(root + QStringLiteral("/localappdata")));
    qputenv("AMBREL_DEBUG_LOG", QFile::encodeName(root + QStringLiteral("/log/deep_link_debug.txt")));
    // The backend is never reached from tests unless a test starts its own server.
    qputenv("AMBREL_BACKEND_URL", "http://127.0.0.1:9");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root + QStringLiteral("/runtime")));
    QDir().mkpath(root + QStringLiteral("/home"));
    QDir().mkpath(root + QStringLiteral("/runtime"));
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void afterApplication() {
    Localization::instance().setTranslationsDir(QStringLiteral(AMBREL_BINARY_DIR "/assets/translations"));
    Localization::instance().setLocale(QStringLiteral("en"));
    // Tests start the application on empty shops: the first start's welcome is asked for
    // only by the tests about it.
    PreferenceStore::instance().setBool(QStringLiteral("first_start_welcome_done"), true);
}

QString root() { return tempRoot().path(); }

void flushEvents() {
    EventCounter counter;
    QCoreApplication::instance()->installEventFilter(&counter);
    for (int pass = 0; pass < kFlushPassLimit; ++pass) {
        counter.count = 0;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // Outside a running loop deleteLater waits for an explicit delivery.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (counter.count == 0) break;
    }
    QCoreApplication::instance()->removeEventFilter(&counter);
}

namespace {
bool animationRunning(QWidget* loadedIn) {
    for (QWidget* widget : QApplication::allWidgets()) {
        const bool watched = loadedIn && widget->isVisible() && (widget == loadedIn || loadedIn->isAncestorOf(widget));
        if (watched) {
            if (auto* dots = qobject_cast<AppAnimation*>(widget);
                dots && dots->kind() == AppAnimation::Kind::loading && dots->isRunning())
                return true;
        }
        for (const QAbstractAnimation* animation :
             widget->findChildren<QAbstractAnimation*>(Qt::FindDirectChildrenOnly)) {
            if (animation->state() != QAbstractAnimation::Running) continue;
            if (animation->loopCount() >= 0 || watched) return true;
        }
    }
    return false;
}
}  // namespace

void waitForAnimations(QWidget* loadedIn) {
    flushEvents();
    const QPointer<QWidget> root(loadedIn);
    if (!waitUntil([&] { return (loadedIn && !root) || !animationRunning(root.data()); }))
        ADD_FAILURE() << "an animation never ended";
    flushEvents();
}

bool waitFor(const std::function<bool()>& pred) {
    flushEvents();
    return waitUntil(pred);
}

void waitForBackgroundWork() {
    flushEvents();
    if (!waitUntil([] { return QThreadPool::globalInstance()->activeThreadCount() == 0; }))
        ADD_FAILURE() << "background work never ended";
    flushEvents();
}

bool waitUntil(const std::function<bool()>& pred, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        if (deadline.hasExpired()) return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

QString readDebugLog() {
    DebugLogger::flush();
    QFile file(DebugLogger::path());
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

QString lastMessage(QWidget* context) {
    const QStringList shown = AppSnackBar::shown(context);
    return shown.isEmpty() ? QString() : shown.last();
}

void scan(QWidget* window, const QString& text) {
    QWindow* handle = window->window()->windowHandle();
    for (const QChar c : text) QTest::keyClick(handle, c.toLatin1());
    QTest::keyClick(handle, Qt::Key_Return);
}

}  // namespace TestEnv
