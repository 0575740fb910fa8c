#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

// A sale or an adjustment that takes a product to or below its minimum stock says so
// while the stock alerts are on: a message in the window (whoever shows the window
// listens to reached()) and, with desktop notifications on, a notification of the desktop.
class StockAlerts : public QObject {
    Q_OBJECT
public:
    // One product's stock change by a write that has landed: after minus before.
    struct Change {
        QString productId;
        double delta = 0;
    };
    struct Reached {
        QString name;
        double stock = 0;
        double minimum = 0;
    };
    using DesktopNotifier = std::function<void(const QString& title, const QString& body)>;

    static StockAlerts& instance();

    // Reads the products as the write left them and reports those that reached their
    // minimum with it. Never throws: an alert that cannot be read is only logged.
    QCoro::Task<> afterWrite(QList<Change> changes);

    // The message and the notification's text for these products.
    static QString message(const QList<Reached>& products);

    // Freedesktop's notification service over D-Bus, else the tray's message; tests put
    // their own in its place.
    void setDesktopNotifier(DesktopNotifier notifier);

Q_SIGNALS:
    void reached(const QString& message);

private:
    StockAlerts();
    void notifyDesktop(const QString& title, const QString& body);

    DesktopNotifier desktop_;
};
