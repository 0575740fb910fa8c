#include "core/utils/file_stamp.h"

#include <QDateTime>

#include <algorithm>
#include <atomic>

qint64 nextFileStampMillis() {
    static std::atomic<qint64> last{0};
    qint64 previous = last.load();
    qint64 next = 0;
    do {
        next = std::max(QDateTime::currentMSecsSinceEpoch(), previous + 1);
    } while (!last.compare_exchange_weak(previous, next));
    return next;
}
