#pragma once

#include <QString>

#include <chrono>
#include <optional>

// An instant to the microsecond, as the sync compares them: the backend writes
// "2026-05-01T10:05:00.123456+00:00", this application "2026-05-01T10:05:00.123Z".
using UtcInstant = std::chrono::sys_time<std::chrono::microseconds>;

namespace UtcInstants {
UtcInstant now();
// ISO-8601 in UTC with the "Z" designator; milliseconds, or microseconds when they are not zero.
QString format(UtcInstant instant);
// Date, "T" or a blank, time with optional seconds and fraction, optional zone
// ("Z", "+hh:mm", "+hhmm", "+hh"); without a zone the time is local. None when it does not parse.
std::optional<UtcInstant> parse(const QString& text);
}  // namespace UtcInstants
