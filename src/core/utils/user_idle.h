#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

class QEvent;

// Whether the event is the user's own input: a key, a click, a move, the wheel or a touch.
bool isUserInput(const QEvent* event);

// Announces idle() once the application has had no keyboard, mouse or touch input for the
// given time, and again only after new input and another such pause. Watches every object of
// the application (an event filter on it).
class UserIdle : public QObject {
    Q_OBJECT
public:
    explicit UserIdle(std::chrono::milliseconds after, QObject* parent = nullptr);
    ~UserIdle() override;

Q_SIGNALS:
    void idle();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTimer timer_;
};
