#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QSize>
#include <QString>
#include <QStringList>

class DatabaseService;

// A realistic shop catalogue for demos, screenshots and benchmarks: categories, units,
// typed characteristics with options assigned to the categories, and products with
// their characteristic values. The same options always give the same database.
struct DemoDataOptions {
    int productCount = 1000;
    quint32 seed = 20250601;
    // The newest product was created just before this moment; the rest spread back
    // over about two years.
    QDateTime anchor = QDateTime(QDate(2025, 6, 1), QTime(12, 0));
    // When set, this many distinct camera-sized JPEGs are drawn into the folder and every
    // product shows one of them, in turn.
    QString picturesFolder;
    int pictureCount = 4;
    QSize pictureSize = QSize(4000, 3000);

    // A trading history over the two years up to the anchor: suppliers, stock receipts,
    // stock adjustments and sales (completed, refunded and cancelled; cash, card, mixed).
    bool history = false;
    int saleLines = -1;     // -1: ten per product
    int receiptLines = -1;  // -1: three per product
    int adjustments = -1;   // -1: one per hundred products, at least five
};

struct DemoDataSummary {
    int categories = 0;
    int units = 0;
    int characteristics = 0;
    int options = 0;
    int products = 0;
    int values = 0;
    int pictures = 0;
    int suppliers = 0;
    int receipts = 0;
    int receiptLines = 0;
    int adjustments = 0;
    int adjustmentLines = 0;
    int sales = 0;
    int saleLines = 0;
};

// Fills a database opened through DatabaseService (so with the application's schema).
// Everything is written in one transaction; throws on any database error.
QCoro::Task<DemoDataSummary> seedDemoData(DatabaseService& database, DemoDataOptions options = {});

// Draws the pictures the options ask for (none without a folder); answers their paths.
QStringList writeDemoPictures(const DemoDataOptions& options);

// Replaces the file at path with a new "inventory.db" holding the demo data.
QCoro::Task<DemoDataSummary> writeDemoDatabase(QString path, DemoDataOptions options = {});
