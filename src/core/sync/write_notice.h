#pragma once

#include <functional>

namespace till_sync {

// Who hears that a write's events were committed: the application hands the sync's nudge, so
// a sale goes to the shop server at once rather than at the next poll. Called on the thread
// that committed (the database worker), so the receiver must be quick and thread-safe.
void setOnEventsCommitted(std::function<void()> receiver);
void eventsCommitted();

}  // namespace till_sync
