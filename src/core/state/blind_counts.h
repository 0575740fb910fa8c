#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThread>

// The products an open blind stock take is counting: nothing shows their stock until the
// count is posted, so whoever counts cannot read what the shop expects. The stock take's data
// source reads the set on the database thread whenever a count starts or is posted and
// publishes it here; the screens ask on the window's thread, without a query of their own.
class BlindCounts : public QObject {
    Q_OBJECT
public:
    static BlindCounts& instance() {
        static BlindCounts counts;
        return counts;
    }

    bool contains(const QString& productId) const { return products_.contains(productId); }
    bool isEmpty() const { return products_.isEmpty(); }

    // Callable from any thread; the set changes on the window's thread, which `changed` tells.
    static void publish(QSet<QString> products) {
        BlindCounts& counts = instance();
        QMetaObject::invokeMethod(
            &counts, [&counts, products = std::move(products)] { counts.take(products); }, Qt::AutoConnection);
    }

Q_SIGNALS:
    void changed();

private:
    BlindCounts() {
        if (QCoreApplication* app = QCoreApplication::instance(); app && thread() != app->thread())
            moveToThread(app->thread());
    }
    void take(const QSet<QString>& products) {
        if (products == products_) return;
        products_ = products;
        Q_EMIT changed();
    }

    QSet<QString> products_;
};
