#include "core/state/other_tills_writes.h"

#include <QCoreApplication>
#include <QThread>

OtherTillsWrites::OtherTillsWrites() {
    if (QCoreApplication* app = QCoreApplication::instance(); app && thread() != app->thread())
        moveToThread(app->thread());
    gather_.setSingleShot(true);
    gather_.setInterval(300);
    connect(&gather_, &QTimer::timeout, this, &OtherTillsWrites::arrived);
}

OtherTillsWrites& OtherTillsWrites::instance() {
    static OtherTillsWrites writes;
    return writes;
}

void OtherTillsWrites::announce() {
    OtherTillsWrites& writes = instance();
    QMetaObject::invokeMethod(
        &writes,
        [&writes] {
            if (!writes.gather_.isActive()) writes.gather_.start();
        },
        Qt::AutoConnection);
}
