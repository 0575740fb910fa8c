#pragma once

#include <QElapsedTimer>
#include <QObject>

#include <chrono>
#include <optional>

class QTimer;

// Whether the administrator lock is open: the password was entered and the lock has not
// returned since. It returns with the sidebar's Lock button or after the settings' session
// timeout without any input (mouse, keyboard, wheel, touch); the masked figures then hide
// again and protected actions ask again.
class AdminSessionUnlockNotifier : public QObject {
    Q_OBJECT
public:
    // Without idleTimeout, the settings' session timeout in minutes (none when not above 0).
    explicit AdminSessionUnlockNotifier(std::optional<std::chrono::milliseconds> idleTimeout = std::nullopt,
                                        QObject* parent = nullptr);
    ~AdminSessionUnlockNotifier() override;

    bool unlocked() const { return unlocked_; }
    // Sets the flag and notifies, only the first time; starts the idle countdown.
    void unlock();
    // Ends the unlock and notifies, when unlocked.
    void lock();

    // How long the countdown runs without input; none: the unlock lasts the whole run.
    std::optional<std::chrono::milliseconds> idleTimeout() const;
    // Milliseconds since the last input (or the unlock).
    qint64 idleMsecs() const { return sinceInput_.elapsed(); }

Q_SIGNALS:
    void unlockedChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void schedule();
    void onTimer();

    std::optional<std::chrono::milliseconds> fixedTimeout_;
    QTimer* timer_;
    QElapsedTimer sinceInput_;
    bool unlocked_ = false;
};
