#pragma once

class QWidget;

// Moments of a start written to standard error when AMBREL_STARTUP_MARKS is set, each as
// "ambrel-mark <name> <nanoseconds of the system's monotonic clock>", so a program that
// started this one can tell how long each took. Off by default: a flag read once.
namespace StartupMarks {

bool enabled();
void mark(const char* name);
// Marks once the widget's next paint has been handed to the window system.
void afterNextPaint(QWidget* widget, const char* name);

}  // namespace StartupMarks
