#pragma once

#include <QElapsedTimer>
#include <QJsonObject>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <memory>

class QTimer;

namespace shop_week {

// One till of the shop as its owner works it: the real program's window started on the till's
// own data folder, driven with clicks and typed keys. Each instance is a process of its own
// (the program keeps process-wide singletons), started by the test for one step of the week.
class TillAtWork {
public:
    // home: the till's folder (its data, its preferences between starts); adminPassword: the
    // till's administrator password, given whenever the program asks for it (or chosen when
    // the program asks for a first one).
    TillAtWork(QString home, QString code, QString adminPassword);
    ~TillAtWork();

    // Starts the program as a shop owner opens it.
    void start();
    QMainWindow* window() const { return window_; }

    // The first start's welcome: filled in and finished, or skipped.
    void finishWelcome(const QString& storeName, const QString& currency);
    void skipWelcome();

    // Settings → Currency and tax: VAT at `percent`, simplified tax invoices with the seller's
    // names and VAT number; saved.
    void setTaxAndInvoices(double percent, const QString& sellerArabic, const QString& sellerEnglish,
                           const QString& vatNumber);

    // Products → Add: a product of `category` (added in the form when the shop has none of
    // that name) counted in pieces, with its opening stock.
    void addProduct(const QString& name, const QString& barcode, const QString& category, const QString& price,
                    const QString& cost, const QString& openingStock);
    // Suppliers → Add, unless the shop already has one; answers the supplier's name.
    QString ensureSupplier(const QString& name, const QString& phone);

    // At the counter: a tap on each product's tile, then the sale paid in cash. Answers the
    // sale's id.
    QString sell(const QStringList& products);
    // Sales history: the sale refunded whole, with the reason a tax invoice asks for.
    void refund(const QString& saleId, const QString& reason);
    // Stock receipts → Record: the scanned product's units received from the shop's supplier.
    void receiveStock(const QString& barcode, int units);
    // Settings → Backup: a backup made now, then restored from its row in the history.
    void backupAndRestore();

    // Settings → Shop server: the server, the till code, "Join the shop server".
    void joinShopServer(const QString& host, int port, const QString& database, const QString& user,
                        const QString& password, const QString& tillCode);
    // Waits until the card shows the till online with nothing waiting and the till's file holds
    // every event the server holds; false when that never came.
    bool waitForSync(const QString& tillCode);

    // What this till shows and holds, for comparing the tills.
    QJsonObject report();
    // The tax invoice the sale issued, as the till's journal keeps it; empty when none.
    QString taxInvoiceOf(const QString& saleId);
    // The amounts the last sale's confirmation showed, a line each.
    QStringList lastConfirmation() const { return lastConfirmation_; }

    // A page of the sidebar, clicked.
    QWidget* open(int destination);

private:
    // A line on the test's output for each thing the owner does, with the time since the start.
    void say(const QString& what) const;
    void answerPasswordDialogs();
    void restorePreferences();
    void keepPreferences();
    // The first column of the first row the till's file answers; `bound` fills the query's one
    // parameter, if it has one.
    std::string fileText(const std::string& sql, const std::string& bound = {});

    QString home_;
    QString code_;
    QString adminPassword_;
    QElapsedTimer clock_;
    QStringList lastConfirmation_;
    QMainWindow* window_ = nullptr;
    std::unique_ptr<QTimer> answering_;
};

}  // namespace shop_week
