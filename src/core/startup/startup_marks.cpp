/*
 * Writes named monotonic timestamps to standard error, at once or after a widget's next paint,
 * when an environment variable turns them on.
 */
#include "core/startup/startup_marks.h"

#include "core/startup/after_paint.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace StartupMarks {

bool enabled() {
    static const bool on = [] {
        const char* value = std::getenv("AMBREL_STARTUP_MARKS");
        return value && *value;
    }();
    return on;
}

void mark(const char* name) {
    if (!enabled()) return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Seconds and nanoseconds become one number: 2 s and 5 ns print as 2000000005.
    std::fprintf(stderr, "ambrel-mark %s %lld\n", name,
                 static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    std::fflush(stderr);
}

void afterNextPaint(QWidget* widget, const char* name) {
    // Only the pointer is captured, so the name must live until the paint; a string literal does.
    if (enabled()) ::afterNextPaint(widget, [name] { mark(name); });
}

}  // namespace StartupMarks
