// Writes a demo "inventory.db" the application opens like its own:
//   seed_demo_db <output path> <product count> [seed] [--pictures <folder>] [--no-history]
//                [--picture-count <n>] [--picture-size <w>x<h>]
//                [--sale-lines <n>] [--receipt-lines <n>] [--adjustments <n>]
// The catalogue comes with two years of trading up to now: suppliers, stock receipts
// (three lines per product unless told), stock adjustments and sales (ten lines per
// product unless told). With --pictures, camera-sized JPEGs (four unless told) are drawn into
// the folder (the data root's Images folder, for the application) and the products show them
// in turn: with as many pictures as products, each product has its own.
#include "demo_data.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <exception>
#include <optional>

namespace {

const char* const kUsage =
    "usage: seed_demo_db <output path> <product count> [seed] [--pictures <folder>] [--no-history]\n"
    "                    [--picture-count <n>] [--picture-size <w>x<h>]\n"
    "                    [--sale-lines <n>] [--receipt-lines <n>] [--adjustments <n>]\n";

// Removes "--flag <value>" from args; nullopt when absent, an empty text when the value is missing.
std::optional<QString> takeValue(QStringList& args, const QString& flag) {
    const qsizetype at = args.indexOf(flag);
    if (at < 0) return std::nullopt;
    if (at + 1 >= args.size()) {
        args.remove(at);
        return QString();
    }
    const QString value = args[at + 1];
    args.remove(at, 2);
    return value;
}

bool takeCount(QStringList& args, const QString& flag, int& out) {
    const auto value = takeValue(args, flag);
    if (!value) return true;
    bool ok = false;
    out = value->toInt(&ok);
    return ok && out >= 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Opening a database writes a diagnostics line; keep it out of the user's own log.
    QTemporaryDir logDir;
    if (qEnvironmentVariableIsEmpty("AMBREL_DEBUG_LOG"))
        qputenv("AMBREL_DEBUG_LOG", QFile::encodeName(logDir.filePath(QStringLiteral("debug.txt"))));
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    DemoDataOptions options;
    options.history = true;
    options.anchor = QDateTime::currentDateTime();

    const auto pictures = takeValue(args, QStringLiteral("--pictures"));
    if (pictures && pictures->isEmpty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (pictures) options.picturesFolder = QFileInfo(*pictures).absoluteFilePath();
    if (const qsizetype flag = args.indexOf(QStringLiteral("--no-history")); flag >= 0) {
        options.history = false;
        args.remove(flag);
    }
    bool ok = takeCount(args, QStringLiteral("--sale-lines"), options.saleLines) &&
              takeCount(args, QStringLiteral("--receipt-lines"), options.receiptLines) &&
              takeCount(args, QStringLiteral("--adjustments"), options.adjustments) &&
              takeCount(args, QStringLiteral("--picture-count"), options.pictureCount);
    if (const auto size = takeValue(args, QStringLiteral("--picture-size"))) {
        const QStringList sides = size->split(QLatin1Char('x'));
        bool wide = false;
        bool high = false;
        options.pictureSize = sides.size() == 2 ? QSize(sides[0].toInt(&wide), sides[1].toInt(&high)) : QSize();
        ok = ok && wide && high && !options.pictureSize.isEmpty();
    }

    bool countOk = false;
    bool seedOk = true;
    const int count = args.size() >= 3 ? args[2].toInt(&countOk) : 0;
    if (args.size() >= 4) options.seed = args[3].toUInt(&seedOk);
    if (!ok || args.size() < 3 || args.size() > 4 || !countOk || count < 0 || !seedOk) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    options.productCount = count;

    const QString path = QFileInfo(args[1]).absoluteFilePath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        std::fprintf(stderr, "cannot create the folder of %s\n", qPrintable(path));
        return 1;
    }
    try {
        const DemoDataSummary summary = QCoro::waitFor(writeDemoDatabase(path, options));
        std::printf("%s: %d products, %d categories, %d units, %d characteristics with %d options, %d values, "
                    "%d pictures; %d suppliers, %d receipts with %d lines, %d adjustments with %d lines, "
                    "%d sales with %d lines\n",
                    qPrintable(path), summary.products, summary.categories, summary.units, summary.characteristics,
                    summary.options, summary.values, summary.pictures, summary.suppliers, summary.receipts,
                    summary.receiptLines, summary.adjustments, summary.adjustmentLines, summary.sales,
                    summary.saleLines);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "seed_demo_db failed: %s\n", e.what());
        return 1;
    }
}
