#pragma once

namespace till_sync {

// For benches alone, which time a write against the same write without its event: while off,
// TillWrite::append() writes nothing. On unless a bench turns it off.
void setEventsWritten(bool written);
bool eventsWritten();

}  // namespace till_sync
