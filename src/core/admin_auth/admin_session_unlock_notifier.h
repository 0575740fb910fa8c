#pragma once

#include <QObject>

// Whether the administrator password was entered in this run. Once unlocked, the session
// stays unlocked until the process ends.
class AdminSessionUnlockNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool unlocked() const { return unlocked_; }
    // Sets the flag and notifies, only the first time.
    void unlock();

Q_SIGNALS:
    void unlockedChanged();

private:
    bool unlocked_ = false;
};
