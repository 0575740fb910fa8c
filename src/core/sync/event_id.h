#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace till_sync {

// A new UUID version 7 in its text form: the milliseconds since 1970 first, so ids sort by the
// time they were made; within one process each id sorts after the one before.
std::string newEventId();

// Sixteen bytes in the UUID text form (8-4-4-4-12 lower-case hex digits).
std::string uuidText(const std::array<std::uint8_t, 16>& bytes);

}  // namespace till_sync
