/*
 * After a stock write, this finds the products which that write took to or below their minimum and
 * reports them in one text. afterWrite() merges the changes, reads the products back through the
 * database service, and works out each earlier stock from the change. The text then goes out
 * through reached() and, if the settings allow, through the replaceable desktop notifier. The
 * changes must describe a write that has already landed, because the stock read is taken as the
 * state after it.
 */
#include "core/services/stock_alerts/stock_alerts.h"

#include "core/database/database_service.h"
#include "core/dependency_injection/service_locator.h"
#include "core/localization/localization.h"
#include "core/logger/debug_logger.h"
#include "core/state/effective_settings.h"

#include <QApplication>
#include <QCoro/QCoroFuture>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QLocale>
#include <QSystemTrayIcon>

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>

namespace {

// Twelve significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3, and 2.0 as 2.
QString stockText(double value) { return QLocale::c().toString(value, 'g', 12); }

// The freedesktop service when the session has one; otherwise a tray icon's balloon.
void showOnDesktop(const QString& title, const QString& body) {
    const QString service = QStringLiteral("org.freedesktop.Notifications");
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Only a service already running counts; otherwise the tray is tried.
    if (bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(service)) {
        QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/Notifications"),
                                                           service, QStringLiteral("Notify"));
        // The argument types are part of the call: 0u (replaces no earlier notification) must stay
        // unsigned and -1 (the server picks the duration) signed.
        call << QStringLiteral("Ambrel") << 0u << QGuiApplication::desktopFileName() << title << body << QStringList()
             << QVariantMap() << -1;
        // Sent without waiting for a reply, so the window is not held up and a refusal goes
        // unnoticed.
        bus.send(call);
        return;
    }
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
    static QSystemTrayIcon* tray = nullptr;
    if (!tray) {
        // Created once and kept for later balloons; it belongs to the StockAlerts instance, which
        // is never deleted.
        tray = new QSystemTrayIcon(QApplication::windowIcon(), &StockAlerts::instance());
        tray->show();
    }
    tray->showMessage(title, body, QSystemTrayIcon::Warning);
}

}  // namespace

StockAlerts::StockAlerts() : desktop_(showOnDesktop) {}

StockAlerts& StockAlerts::instance() {
    static StockAlerts* alerts = new StockAlerts;
    return *alerts;
}

void StockAlerts::setDesktopNotifier(DesktopNotifier notifier) {
    // An empty notifier brings the built-in one back.
    desktop_ = notifier ? std::move(notifier) : showOnDesktop;
}

void StockAlerts::notifyDesktop(const QString& title, const QString& body) {
    if (desktop_) desktop_(title, body);
}

QString StockAlerts::message(const QList<Reached>& products) {
    QStringList parts;
    for (const Reached& product : products)
        parts << trKey("stockAlerts.product", {{QStringLiteral("name"), product.name},
                                               {QStringLiteral("stock"), stockText(product.stock)},
                                               {QStringLiteral("minimum"), stockText(product.minimum)}});
    return trKey("stockAlerts.reached", {{QStringLiteral("products"), parts.join(QStringLiteral(", "))}});
}

// The list is taken by value because the coroutine outlives the caller's statement once it
// suspends.
QCoro::Task<> StockAlerts::afterWrite(QList<Change> changes) {
    const EffectiveSettingsValues& settings = EffectiveSettings::current();
    if (!settings.enableStockAlerts || !settings.lowStockAlerts || changes.isEmpty()) co_return;
    if (!serviceLocator().isRegistered<DatabaseService>()) co_return;
    const std::shared_ptr<DatabaseService> database = serviceLocator().get<DatabaseService>();
    // A product on two lines of one write changed by their sum.
    QList<Change> merged;
    // With a minimum of 5, two lines of -1 that leave 4 must count as -2: the stock before was 6,
    // so it crossed. Taken singly, each would give 5 before and no alert.
    for (const Change& change : changes) {
        auto same = std::find_if(merged.begin(), merged.end(),
                                 [&](const Change& m) { return m.productId == change.productId; });
        if (same == merged.end())
            merged.append(change);
        else
            same->delta += change.delta;
    }
    QList<Reached> found;
    try {
        auto reading = database->run([merged](SQLite::Database& db) {
            QList<Reached> crossed;
            // A product without a minimum counts as 0, so it alerts when its stock runs out.
            SQLite::Statement read(db, "SELECT name, current_stock, COALESCE(min_stock, 0) FROM products WHERE id = ?");
            for (const Change& change : merged) {
                // SQLite refuses new bindings on a statement that has been stepped and not reset.
                read.reset();
                read.bind(1, change.productId.toStdString());
                // A product no longer in the table is passed over.
                if (!read.executeStep()) continue;
                const double after = read.getColumn(1).getDouble();
                const double minimum = read.getColumn(2).getDouble();
                // Only the write that crossed the line alerts, not every later one below it.
                if (after <= minimum && after - change.delta > minimum)
                    crossed.append({QString::fromStdString(read.getColumn(0).getString()), after, minimum});
            }
            return crossed;
        });
        found = co_await reading;
    } catch (const std::exception& error) {
        DebugLogger::log(QStringLiteral("StockAlerts: reading the stock failed: ") + QString::fromUtf8(error.what()));
        co_return;
    }
    if (found.isEmpty()) co_return;
    const QString text = message(found);
    Q_EMIT reached(text);
    // The settings are read again, as they may have changed during the wait for the database.
    if (EffectiveSettings::current().desktopNotifications) notifyDesktop(trKey("stockAlerts.title"), text);
}
