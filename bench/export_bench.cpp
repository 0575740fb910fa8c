// The sales history's whole export (every sale and line of the shop's history) as the page
// runs it, each in a new process from opening the file, beside a floor in the same run: a new
// process replaying the very statements, bound values and rows the export's connection ran
// (recorded in an untimed run) through the SQLite C API. App and floor alternate which goes
// first, each after the file's pages were dropped from the system's cache, as many rounds as
// the first argument asks (default 3). Then the same batches read through the data source
// and dropped, so what the export adds for writing shows apart from what reading costs.
// Prints the times and peak resident memory; the export's target is a peak under 300 MiB
// for 1,000,000 lines to XLSX.
//   AMBREL_EXPORT_BENCH_DB  the demo file (default: AMBREL_BENCH_DATA's, else one written
//                           to the temporary folder)
//   build/bench/bench/export_bench [rounds] [xlsx|csv]
// The run pins itself to one processor (AMBREL_BENCH_CPU chooses which).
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
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

using namespace sale_history;

namespace {

constexpr int kProducts = 100'000;

QTemporaryDir& workDir() {
    static QTemporaryDir dir;
    return dir;
}

// Child mode "--child <export|read> <file> <xlsx|csv> <out>": opens the file as the
// application does, then exports every sale to out, or only reads the batches; prints
// "<sales read> <lines read> <file bytes>", then its milliseconds from before the open and
// its peak memory.
int child(const QString& mode, const QString& path, const QString& format, const QString& out) {
    QElapsedTimer timer;
    timer.start();
    auto service = std::make_shared<DatabaseService>();
    QCoro::waitFor(service->openFile(path));
    auto datasource = std::make_shared<SaleHistoryDatasource>(service);
    const SalesPageQuery everything;  // no filter, no search: the whole history, newest first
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
    const double elapsed = timer.nsecsElapsed() / 1e6;
    datasource.reset();
    QCoro::waitFor(service->close());
    std::printf("%lld %lld %lld\n", sales, lines, static_cast<long long>(QFileInfo(out).size()));
    BenchFloor::printChildFigures(elapsed);
    return 0;
}

QStringList childArguments(const QString& mode, const QString& path, const QString& format) {
    return {QStringLiteral("--child"), mode, path, format, workDir().filePath(QStringLiteral("sales.") + format)};
}

}  // namespace

int main(int argc, char** argv) {
    takeSystemTimeZoneOnce();  // as the application starts
    // Opening a database writes a diagnostics line; keep it out of the user's own log.
    if (qEnvironmentVariableIsEmpty("AMBREL_DEBUG_LOG"))
        qputenv("AMBREL_DEBUG_LOG", QFile::encodeName(workDir().filePath(QStringLiteral("debug.txt"))));
    try {
        if (const int code = BenchFloor::replayChildMain(argc, argv); code >= 0) return code;
        if (argc == 6 && std::strcmp(argv[1], "--child") == 0) {
            // The export's progress dialog needs widgets; none is shown.
            qputenv("QT_QPA_PLATFORM", "offscreen");
            QApplication app(argc, argv);
            return child(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                         QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[5]));
        }
        QCoreApplication app(argc, argv);
        BenchFloor::pinToOneProcessor();
        const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
        const QString format = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("xlsx");
        const QString path =
            BenchFloor::historyDatabase("AMBREL_EXPORT_BENCH_DB", QStringLiteral("ambrel_export_bench"), kProducts);
        const BenchFloor::FirstVisit visit =
            BenchFloor::firstVisit(path, childArguments(QStringLiteral("export"), path, format), rounds);
        std::printf("export to %s in a new process (median of %d, page cache %s): %.1f s, peak %.1f MiB; "
                    "floor (its %d statements replayed) %.1f s, peak %.1f MiB; ratio %.2f\n",
                    qPrintable(format), rounds, visit.cacheDropped ? "dropped" : "NOT dropped", visit.appMs / 1e3,
                    visit.appPeakMiB, visit.statements, visit.floorMs / 1e3, visit.floorPeakMiB, visit.ratio());
        std::vector<double> reads;
        double readPeak = 0;
        for (int round = 0; round < rounds; ++round) {
            BenchFloor::dropFromPageCache(path);
            const BenchFloor::ChildFigures read =
                BenchFloor::runChild(childArguments(QStringLiteral("read"), path, format));
            reads.push_back(read.ms);
            readPeak = std::max(readPeak, read.peakMiB);
        }
        std::printf("the same batches read through the data source and dropped: %.1f s, peak %.1f MiB\n",
                    BenchFloor::median(reads) / 1e3, readPeak);
        std::printf("target: the export's peak under 300 MiB for the whole history\n");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "export_bench failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
