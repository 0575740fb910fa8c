#pragma once

#include <QPointer>

class QStackedLayout;
class QWidget;

// Shows next in the stack in place of current, which is hidden and deleted later: a button
// on it may be the one calling.
void swapStackedView(QStackedLayout* stack, QPointer<QWidget>& current, QWidget* next);
