#pragma once

#include <QObject>
#include <QTimer>

// Other tills' rows reached this till's file: the shop server's sync applied them on its own
// thread. Screens that keep what they read for long (the counter's catalogue and stock) read
// it again. Arrivals close together are told once, so a catch-up of many batches does not
// reload a screen per batch.
class OtherTillsWrites : public QObject {
    Q_OBJECT
public:
    static OtherTillsWrites& instance();

    // Callable from any thread.
    static void announce();

    // How long arrivals are gathered before `arrived` is told (tests shorten it).
    void setGathering(int milliseconds) { gather_.setInterval(milliseconds); }

Q_SIGNALS:
    void arrived();

private:
    OtherTillsWrites();
    QTimer gather_{this};
};
