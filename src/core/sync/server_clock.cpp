#include "core/sync/server_clock.h"

#include "core/utils/ui_thread.h"

namespace till_sync {

ServerClock& ServerClock::instance() {
    AMBREL_ASSERT_UI_THREAD("ServerClock::instance");
    static ServerClock clock;
    return clock;
}

void ServerClock::setOffset(std::optional<qint64> seconds) {
    if (seconds == offset_) return;
    offset_ = seconds;
    Q_EMIT changed();
}

}  // namespace till_sync
