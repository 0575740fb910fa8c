#include "core/sync/server_clock.h"

namespace till_sync {

ServerClock& ServerClock::instance() {
    static ServerClock clock;
    return clock;
}

void ServerClock::setOffset(std::optional<qint64> seconds) {
    if (seconds == offset_) return;
    offset_ = seconds;
    Q_EMIT changed();
}

}  // namespace till_sync
