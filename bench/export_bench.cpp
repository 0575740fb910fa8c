// The sales history's whole export (every sale and line of the shop's history) as the page
// runs it, each in a new process, beside a floor in the same run: the same batches read
// through the same data source and dropped, so what the export adds for writing shows
// apart from what reading costs. Prints each run's time and peak resident memory
// (getrusage); the export's target is a peak under 300 MiB for 1,000,000 lines to XLSX.
// App and floor alternate, as many rounds as the first argument asks (default 1).
//   AMBREL_EXPORT_BENCH_DB  the demo file (default: one written to the temporary folder)
//   build/bench/bench/export_bench [rounds] [xlsx|csv]
#include "bench_floor.h"

#include "core/database/database_service.h"
#include "core/documents/report_export_service.h"
#include "core/utils/stored_time.h"
#include "features/sale_history/data/datasources/sale_history_datasource.h"
#include "features/sale_history/presentation/widgets/sales_export.h"

#include <QApplication>
#include <QCoro/QCoroFuture>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

using namespace SalesHistory;

namespace {

constexpr int kProducts = 100'000;

QTemporaryDir& workDir() {
    static QTemporaryDir dir;
    return dir;
}

long peakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Child mode "--child <export|read> <file> <xlsx|csv> <out>": opens the file as the
// application does, then exports every sale to out, or only reads the batches; prints
// "<milliseconds> <peak KiB> <sales read> <lines read> <file bytes>".
int child(const QString& mode, const QString& path, const QString& format, const QString& out) {
    auto service = std::make_shared<DatabaseService>();
    QCoro::waitFor(service->openFile(path));
    auto datasource = std::make_shared<SaleHistoryDatasource>(service);
    const SalesPageQuery everything;  // no filter, no search: the whole history, newest first
    QElapsedTimer timer;
    timer.start();
    long long sales = 0;
    long long lines = 0;
    if (mode == QLatin1String("export")) {
        ReportExportService::setLocationChooser(
            [out](const QString&, const QString&) { return std::optional<QString>(out); });
        const bool written = QCoro::waitFor(SalesExport::run(
            nullptr, datasource, everything, 0,
            format == QLatin1String("csv") ? SalesExportFormat::csv : SalesExportFormat::excel, std::nullopt));
        if (!written) throw std::runtime_error("the export wrote no file");
    } else {
        std::optional<SaleHistoryDatasource::ExportPosition> after;
        for (;;) {
            using Batch = ApiResult<SaleHistoryDatasource::ExportBatch>;
            auto reading = [](QFuture<Batch> future) -> QCoro::Task<std::optional<Batch>> {
                co_return co_await future;
            };
            const std::optional<Batch> batch =
                QCoro::waitFor(reading(datasource->getExportBatch(everything, after, SalesExport::kBatchSize)));
            if (!batch->isSuccess()) throw std::runtime_error(batch->error().message.toStdString());
            const QList<SaleModel>& read = batch->data().sales;
            sales += read.size();
            for (const SaleModel& sale : read) lines += sale.items.size();
            if (read.size() < SalesExport::kBatchSize) break;
            after = batch->data().last;
        }
    }
    const qint64 elapsed = timer.elapsed();
    const long peak = peakKiB();
    datasource.reset();
    QCoro::waitFor(service->close());
    std::printf("%lld %ld %lld %lld %lld\n", static_cast<long long>(elapsed), peak, sales, lines,
                static_cast<long long>(QFileInfo(out).size()));
    return 0;
}

struct Measured {
    double seconds = 0;
    double peakMiB = 0;
    long long sales = 0;
    long long lines = 0;
    long long bytes = 0;
};

Measured inChild(const QString& mode, const QString& path, const QString& format) {
    const QString out = workDir().filePath(QStringLiteral("sales.") + format);
    QFile::remove(out);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), mode, path, format, out});
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error("the " + mode.toStdString() +
                                 " process failed: " + process.readAllStandardError().toStdString());
    const QStringList fields = QString::fromLatin1(process.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    if (fields.size() != 5) throw std::runtime_error("the " + mode.toStdString() + " process printed no figures");
    QFile::remove(out);
    return {fields[0].toDouble() / 1000, fields[1].toDouble() / 1024, fields[2].toLongLong(), fields[3].toLongLong(),
            fields[4].toLongLong()};
}

}  // namespace

int main(int argc, char** argv) {
    takeSystemTimeZoneOnce();  // as the application starts
    // Opening a database writes a diagnostics line; keep it out of the user's own log.
    if (qEnvironmentVariableIsEmpty("AMBREL_DEBUG_LOG"))
        qputenv("AMBREL_DEBUG_LOG", QFile::encodeName(workDir().filePath(QStringLiteral("debug.txt"))));
    try {
        if (argc == 6 && std::strcmp(argv[1], "--child") == 0) {
            QApplication app(argc, argv);  // the export's progress dialog needs widgets
            return child(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                         QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[5]));
        }
        QCoreApplication app(argc, argv);
        const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
        const QString format = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("xlsx");
        const QString path =
            BenchFloor::historyDatabase("AMBREL_EXPORT_BENCH_DB", QStringLiteral("ambrel_export_bench"), kProducts);
        std::printf("%-30s %9s %10s %12s\n", "run (new process)", "seconds", "peak MiB", "written");
        for (int round = 0; round < rounds; ++round) {
            // Which goes first alternates.
            for (const bool exportFirst : {round % 2 == 0, round % 2 != 0}) {
                const QString mode = exportFirst ? QStringLiteral("export") : QStringLiteral("read");
                const Measured m = inChild(mode, path, format);
                if (exportFirst) {
                    std::printf("%-30s %9.1f %10.1f %8.1f MiB\n", ("export to " + format.toStdString()).c_str(),
                                m.seconds, m.peakMiB, m.bytes / 1048576.0);
                } else {
                    std::printf("%-30s %9.1f %10.1f   (%lld sales, %lld lines read)\n", "floor: read the batches",
                                m.seconds, m.peakMiB, m.sales, m.lines);
                }
                std::fflush(stdout);
            }
        }
        std::printf("target: the export's peak under 300 MiB for the whole history\n");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "export_bench failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
