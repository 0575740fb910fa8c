#pragma once

#include <QString>

class QStackedWidget;
class QTableWidget;
class QVBoxLayout;
class QWidget;

// The parts of a screen that shows one page at a time: a list, an item, an editor.

// The screen's stack of pages, inside the screen's margins.
QStackedWidget* makePageStack(QWidget* screen);
// A page's column of parts, 12 pixels apart, up to its edges.
QVBoxLayout* makePageColumn(QWidget* page);
// A read-only list of rows chosen whole: no row numbers and no grid, each column as wide as
// its content and at least 96 pixels.
QTableWidget* makeListTable(QWidget* parent, const QString& objectName);
