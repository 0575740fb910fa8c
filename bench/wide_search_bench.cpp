// Searches that many products match, over a shop's whole history (bench/seed_demo_db: 100,000
// products, 1,000,000 sale lines over two years), until their figures are in, each beside a
// floor: the statements the application's connection ran for it (recorded in an untimed
// round after a warm one), replayed through the SQLite C API on a connection of its own
// (BenchFloor::Replay). App and floor take turns, the one that goes first changing every
// round; the process is pinned to one processor.
//   history/<text>        the sales history's count and figures for the search (the page
//                         before them is not timed)
//   stockMovement/<text>  the stock movement report's page and then its figures, as a
//                         keystroke brings them
// "er" is a third of the product names, "a" nearly all. Target: each under 1 s. Beside the
// wall times, the process's processor time: on a busy machine the wall time also holds the
// waits for a processor.
//   AMBREL_WIDE_SEARCH_BENCH_DB  the demo file (default: BenchFloor::historyDatabase's)
//   AMBREL_BENCH_CPU             the processor to pin to
//   AMBREL_WIDE_SEARCH_ROUNDS    rounds per case (default 7)
//   AMBREL_BENCH_SHOW_SCRIPT     set: print each replayed script on stderr
#include "bench_floor.h"

#include "core/database/database_service.h"
#include "core/utils/stored_time.h"
#include "features/reports/data/datasources/stock_movement_local_datasource.h"
#include "features/sale_history/data/datasources/sale_history_datasource.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace reports;
using SalesQuery = sale_history::SalesPageQuery;

namespace {

constexpr int kProducts = 100'000;

struct Case {
    std::string name;
    std::function<void()> app;
    BenchFloor::Script script;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// The processor time of the whole process (the database worker included), in ms: on a
// machine shared with other work the wall time also holds the waits for a processor.
double cpuMs() {
    timespec at{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &at);
    return at.tv_sec * 1e3 + at.tv_nsec / 1e6;
}

template <typename T>
T waited(QFuture<T> future) {
    future.waitForFinished();
    return future.result();
}

}  // namespace

int main(int argc, char** argv) {
    takeSystemTimeZoneOnce();
    QTemporaryDir work;
    if (qEnvironmentVariableIsEmpty("AMBREL_DEBUG_LOG"))
        qputenv("AMBREL_DEBUG_LOG", QFile::encodeName(work.filePath(QStringLiteral("debug.txt"))));
    QCoreApplication app(argc, argv);
    try {
        BenchFloor::pinToOneProcessor();
        const QString path = BenchFloor::historyDatabase("AMBREL_WIDE_SEARCH_BENCH_DB",
                                                         QStringLiteral("ambrel_wide_search_bench"), kProducts);
        auto service = std::make_shared<DatabaseService>();
        QCoro::waitFor(service->openFile(path));
        if (!waited(service->run([s = service.get()](SQLite::Database&) { return s->keptTotalsUsable(); })))
            throw std::runtime_error("the kept totals cannot be read");
        SaleHistoryDatasource history(service);
        StockMovementLocalDatasource movement(service);
        BenchFloor::Replay floor(path);

        std::vector<Case> cases;
        for (const char* text : {"er", "a"}) {
            SalesQuery query;  // the whole history: no bounds
            query.searchQuery = QString::fromLatin1(text);
            cases.push_back({std::string("history/") + text,
                             [&history, query] {
                                 const auto answer = waited(history.getSalesFigures(query, nullptr));
                                 if (!answer.isSuccess())
                                     throw std::runtime_error(answer.error().message.toStdString());
                             },
                             {}});
        }
        for (const char* text : {"er", "a"}) {
            const ReportFilterState filters =
                ReportFilterState::initial(QDateTime::currentDateTime())
                    .copyWith(ReportDateRange::allTime(QDateTime::currentDateTime()), QString::fromLatin1(text));
            cases.push_back({std::string("stockMovement/") + text,
                             [&movement, filters] {
                                 const StockMovementData page = waited(movement.fetch(
                                     filters, 1, std::nullopt, StockMovementLocalDatasource::Reading::pageFirst));
                                 if (page.figuresPending) waited(movement.fetchFigures(filters));
                             },
                             {}});
        }

        const int rounds = std::max(1, qEnvironmentVariableIsSet("AMBREL_WIDE_SEARCH_ROUNDS")
                                           ? qEnvironmentVariableIntValue("AMBREL_WIDE_SEARCH_ROUNDS")
                                           : 7);
        std::printf("\nmedians of %d rounds (ms; cpu: the process's processor time)\n%-20s %9s %9s %6s %9s %9s %6s\n",
                    rounds, "search", "app", "floor", "ratio", "app cpu", "floor cpu", "< 1 s");
        for (Case& c : cases) {
            c.app();  // the application's statements prepared and cached, as in the timed rounds
            {
                BenchFloor::Recording recording;
                c.app();
                c.script = recording.stop();
            }
            BenchFloor::showIfAsked(c.name, c.script);
            floor.open(c.script);
            floor.run(c.script);  // its statements prepared once, as the application's were
            std::vector<double> apps, floors, appCpu, floorCpu;
            const auto timed = [](const std::function<void()>& work, std::vector<double>& wall,
                                  std::vector<double>& cpu) {
                const double cpuBefore = cpuMs();
                QElapsedTimer timer;
                timer.start();
                work();
                wall.push_back(timer.nsecsElapsed() / 1e6);
                cpu.push_back(cpuMs() - cpuBefore);
            };
            for (int round = 0; round < rounds; ++round) {
                const auto timeApp = [&] { timed(c.app, apps, appCpu); };
                const auto timeFloor = [&] { timed([&] { floor.run(c.script); }, floors, floorCpu); };
                if (round % 2) {
                    timeFloor();
                    timeApp();
                } else {
                    timeApp();
                    timeFloor();
                }
            }
            const double a = median(apps);
            const double f = median(floors);
            std::printf("%-20s %9.1f %9.1f %6.2f %9.1f %9.1f %6s\n", c.name.c_str(), a, f, f > 0 ? a / f : 0,
                        median(appCpu), median(floorCpu), a < 1000 ? "yes" : "NO");
            std::fflush(stdout);
        }
        QCoro::waitFor(service->close());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "wide_search_bench failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
