#include "core/sync/write_notice.h"

#include <memory>
#include <mutex>

namespace till_sync {

namespace {

std::mutex& receiverMutex() {
    static std::mutex mutex;
    return mutex;
}

// Shared, so a call under way keeps the receiver it took while another replaces it.
std::shared_ptr<const std::function<void()>>& receiverSlot() {
    static std::shared_ptr<const std::function<void()>> receiver;
    return receiver;
}

}  // namespace

void setOnEventsCommitted(std::function<void()> receiver) {
    auto next = receiver ? std::make_shared<const std::function<void()>>(std::move(receiver)) : nullptr;
    std::lock_guard lock(receiverMutex());
    receiverSlot() = std::move(next);
}

void eventsCommitted() {
    std::shared_ptr<const std::function<void()>> receiver;
    {
        std::lock_guard lock(receiverMutex());
        receiver = receiverSlot();
    }
    if (receiver) (*receiver)();
}

}  // namespace till_sync
