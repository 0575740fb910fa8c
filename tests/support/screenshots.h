#pragma once

#include <QImage>
#include <QSize>
#include <QString>

class QWidget;

// What the screenshot tests share: where they write and how they capture what the user sees.
namespace Screenshots {

// $AMBREL_SCREENSHOT_DIR, created when missing; empty when unset, and the tests then skip.
QString directory();

// The window with every other visible top-level window (dialogs, pop-ups, menus) painted
// over it at its place on the screen.
QImage composite(QWidget* window);

// Writes composite(window) as "<name>_<w>x<h>_<light|dark>_<locale>.png", or without the
// size when `size` is empty; false when the file could not be written.
bool save(QWidget* window, const QString& directory, const QString& name, bool dark, const QString& locale,
          QSize size = {});

// Light theme, English, the default window size: what every other test expects.
void restoreDefaults();

}  // namespace Screenshots
