// Writes a demo "inventory.db" the application opens like its own:
//   seed_demo_db <output path> <product count> [seed]
#include "demo_data.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    // Opening a database writes a diagnostics line; keep it out of the user's own log.
    QTemporaryDir logDir;
    if (qEnvironmentVariableIsEmpty("AMBREL_DEBUG_LOG"))
        qputenv("AMBREL_DEBUG_LOG", QFile::encodeName(logDir.filePath(QStringLiteral("debug.txt"))));
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    bool countOk = false;
    bool seedOk = true;
    const int count = args.size() >= 3 ? args[2].toInt(&countOk) : 0;
    DemoDataOptions options;
    if (args.size() >= 4) options.seed = args[3].toUInt(&seedOk);
    if (args.size() < 3 || args.size() > 4 || !countOk || count < 0 || !seedOk) {
        std::fprintf(stderr, "usage: seed_demo_db <output path> <product count> [seed]\n");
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
        std::printf("%s: %d products, %d categories, %d units, %d characteristics with %d options, %d values\n",
                    qPrintable(path), summary.products, summary.categories, summary.units, summary.characteristics,
                    summary.options, summary.values);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "seed_demo_db failed: %s\n", e.what());
        return 1;
    }
}
