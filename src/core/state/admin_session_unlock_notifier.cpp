/*
 * Keeps the unlocked flag and clears it after a stretch without input. While unlocked, an
 * application-wide event filter restarts an elapsed-time clock on input, and a single-shot timer
 * checks that clock when it fires. Input therefore never touches the timer, which schedule() sets
 * for whatever time is left.
 */
#include "core/state/admin_session_unlock_notifier.h"

#include "core/state/effective_settings.h"
#include "core/utils/user_idle.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <limits>

AdminSessionUnlockNotifier::AdminSessionUnlockNotifier(std::optional<std::chrono::milliseconds> idleTimeout,
                                                       QObject* parent)
    : QObject(parent), fixedTimeout_(idleTimeout), timer_(new QTimer(this)) {
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &AdminSessionUnlockNotifier::onTimer);
    // A changed timeout counts from now.
    connect(&EffectiveSettings::instance(), &EffectiveSettings::changed, this, [this] {
        if (unlocked_) schedule();
    });
}

AdminSessionUnlockNotifier::~AdminSessionUnlockNotifier() {
    // The application object may already be gone at shutdown.
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

std::optional<std::chrono::milliseconds> AdminSessionUnlockNotifier::idleTimeout() const {
    if (fixedTimeout_) return fixedTimeout_;
    const int minutes = EffectiveSettings::current().sessionTimeoutMinutes;
    if (minutes <= 0) return std::nullopt;
    return std::chrono::minutes(minutes);
}

void AdminSessionUnlockNotifier::unlock() {
    // A repeated unlock does not restart the countdown.
    if (unlocked_) return;
    unlocked_ = true;
    // Started before schedule(), which reads the elapsed time.
    sinceInput_.start();
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
    schedule();
    Q_EMIT unlockedChanged();
}

void AdminSessionUnlockNotifier::lock() {
    if (!unlocked_) return;
    unlocked_ = false;
    timer_->stop();
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
    Q_EMIT unlockedChanged();
}

void AdminSessionUnlockNotifier::schedule() {
    const auto timeout = idleTimeout();
    if (!timeout) {
        timer_->stop();
        return;
    }
    // Measured from the last input: with a timeout of 300000 ms and input 180000 ms ago, 120000
    // are left. A timeout cut below the idle time gives 0 and fires at once.
    const qint64 left = std::max<qint64>(0, timeout->count() - sinceInput_.elapsed());
    // The timer takes an int, at most 2147483647 ms (about 24 days); for a longer timeout it fires
    // early and onTimer() schedules the rest.
    timer_->start(static_cast<int>(std::min<qint64>(left, std::numeric_limits<int>::max())));
}

// Input only moves the start of the countdown; the timer looks again when it fires.
void AdminSessionUnlockNotifier::onTimer() {
    const auto timeout = idleTimeout();
    if (!unlocked_ || !timeout) return;
    // The timeout is read afresh, and input since the timer was set leaves time over, so firing
    // alone does not lock.
    if (sinceInput_.elapsed() >= timeout->count())
        lock();
    else
        schedule();
}

bool AdminSessionUnlockNotifier::eventFilter(QObject* watched, QEvent* event) {
    // The event is only observed, and still reaches its target.
    if (isUserInput(event)) sinceInput_.restart();
    return QObject::eventFilter(watched, event);
}
