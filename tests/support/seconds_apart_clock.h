#pragma once

#include <QDateTime>

#include <functional>
#include <memory>

// A clock for code that names files by the second: each reading is the system's time, or a
// second past the previous reading when that is later. Successive names differ at once,
// without a wait for the next second, and every reading stays close to the real time.
inline std::function<QDateTime()> secondsApartClock() {
    auto last = std::make_shared<QDateTime>();
    return [last] {
        QDateTime now = QDateTime::currentDateTime();
        if (last->isValid() && now < last->addSecs(1)) now = last->addSecs(1);
        *last = now;
        return now;
    };
}
