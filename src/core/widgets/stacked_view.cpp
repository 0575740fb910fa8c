#include "core/widgets/stacked_view.h"

#include <QStackedLayout>
#include <QWidget>

void swapStackedView(QStackedLayout* stack, QPointer<QWidget>& current, QWidget* next) {
    QPointer<QWidget> previous = current;
    current = next;
    stack->addWidget(next);
    stack->setCurrentWidget(next);
    if (!previous) return;
    stack->removeWidget(previous);
    previous->hide();
    previous->deleteLater();
}
