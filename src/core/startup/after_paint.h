#pragma once

#include <functional>

class QWidget;

// Calls `then` once the widget's next paint has been handed to the window system (the
// repaint that paints it flushes after the widget's own paint returns). Never called when
// the widget goes first.
void afterNextPaint(QWidget* widget, std::function<void()> then);
