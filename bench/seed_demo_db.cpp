// Writes a demo "inventory.db" the application opens like its own:
//   seed_demo_db <output path> <product count> [seed] [--pictures <folder>]
// With --pictures, a few camera-sized JPEGs are drawn into the folder (the data root's
// Images folder, for the application) and every product shows one of them.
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
    QStringList args = QCoreApplication::arguments();
    QString pictures;
    if (const qsizetype flag = args.indexOf(QStringLiteral("--pictures")); flag >= 0) {
        if (flag + 1 >= args.size()) {
            std::fprintf(stderr, "usage: seed_demo_db <output path> <product count> [seed] [--pictures <folder>]\n");
            return 2;
        }
        pictures = QFileInfo(args[flag + 1]).absoluteFilePath();
        args.remove(flag, 2);
    }
    bool countOk = false;
    bool seedOk = true;
    const int count = args.size() >= 3 ? args[2].toInt(&countOk) : 0;
    DemoDataOptions options;
    if (args.size() >= 4) options.seed = args[3].toUInt(&seedOk);
    if (args.size() < 3 || args.size() > 4 || !countOk || count < 0 || !seedOk) {
        std::fprintf(stderr, "usage: seed_demo_db <output path> <product count> [seed] [--pictures <folder>]\n");
        return 2;
    }
    options.productCount = count;
    options.picturesFolder = pictures;

    const QString path = QFileInfo(args[1]).absoluteFilePath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        std::fprintf(stderr, "cannot create the folder of %s\n", qPrintable(path));
        return 1;
    }
    try {
        const DemoDataSummary summary = QCoro::waitFor(writeDemoDatabase(path, options));
        std::printf("%s: %d products, %d categories, %d units, %d characteristics with %d options, %d values, "
                    "%d pictures\n",
                    qPrintable(path), summary.products, summary.categories, summary.units, summary.characteristics,
                    summary.options, summary.values, summary.pictures);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "seed_demo_db failed: %s\n", e.what());
        return 1;
    }
}
