#pragma once

#include <QString>

class QTableWidget;
class QWidget;

// A read-only list of rows chosen whole: no row numbers and no grid, each column as wide as
// its content and at least 96 pixels.
QTableWidget* makeListTable(QWidget* parent, const QString& objectName);
