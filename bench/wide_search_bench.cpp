// Searches that many products match, over a shop's whole history (bench/seed_demo_db: 100,000
// products, 1,000,000 sale lines over two years), until their figures are in, each beside a
// floor: the very statements and arguments the data source runs, through the SQLite C API on
// a connection of its own with the application's settings. App and floor take turns, the one
// that goes first changing every round; the process is pinned to one processor.
//   history/<text>        the sales history's count and figures for the search (the page
//                         before them is not timed)
//   stockMovement/<text>  the stock movement report's page and then its figures, as a
//                         keystroke brings them
// "er" is a third of the product names, "a" nearly all. Target: each under 1 s.
//   AMBREL_WIDE_SEARCH_BENCH_DB  the demo file (default: one written to the temporary folder)
//   AMBREL_BENCH_CPU             the processor to pin to (default: the last one allowed)
//   AMBREL_WIDE_SEARCH_ROUNDS    rounds per case (default 7)
//   AMBREL_WIDE_SEARCH_TRACE     set: name each floor statement over 30 ms on stderr
#include "bench_floor.h"

#include "core/database/database_service.h"
#include "core/utils/stored_time.h"
#include "features/reports/data/datasources/stock_movement_local_datasource.h"
#include "features/sale_history/data/datasources/sale_history_datasource.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sched.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace reports;
using SalesQuery = SalesHistory::SalesPageQuery;

namespace {

constexpr int kProducts = 100'000;

void pinToOneProcessor() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0) return;
    int cpu = qEnvironmentVariableIntValue("AMBREL_BENCH_CPU");
    if (!qEnvironmentVariableIsSet("AMBREL_BENCH_CPU"))
        for (int i = 0; i < CPU_SETSIZE; ++i)
            if (CPU_ISSET(i, &allowed)) cpu = i;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    // Threads made later (the database worker) inherit it.
    if (sched_setaffinity(0, sizeof(one), &one) != 0) throw std::runtime_error("cannot pin to the processor");
    std::printf("pinned to processor %d\n", cpu);
}

class Floor : public BenchFloor::Connection {
public:
    using BenchFloor::Connection::Connection;

    void run(const SqlFragment& s) {
        QElapsedTimer t;
        t.start();
        BenchFloor::Connection::run(s.sql, s.args);
        if (qEnvironmentVariableIsSet("AMBREL_WIDE_SEARCH_TRACE") && t.elapsed() > 30)
            std::fprintf(stderr, "floor %lld ms: %s\n", t.elapsed(), qPrintable(s.sql.left(150)));
    }
    void run(const QString& sql) { BenchFloor::Connection::run(sql); }
    int first(const SqlFragment& s) {
        QStringList column;
        QElapsedTimer t;
        t.start();
        BenchFloor::Connection::run(s.sql, s.args, &column);
        if (qEnvironmentVariableIsSet("AMBREL_WIDE_SEARCH_TRACE") && t.elapsed() > 30)
            std::fprintf(stderr, "floor %lld ms: %s\n", t.elapsed(), qPrintable(s.sql.left(150)));
        return column.isEmpty() ? 0 : column.front().toInt();
    }

    // What getSalesFigures runs over usable kept totals.
    void salesFigures(const SalesQuery& query) {
        using D = SaleHistoryDatasource;
        const D::Statements statements(query, true);
        bool mostMatch = false;
        if (const auto share = statements.share()) mostMatch = first({share->sql, share->args}) != 0;
        auto reading = D::SearchReading::byLine;
        if (const auto choice = statements.reading())
            reading = static_cast<D::SearchReading>(std::clamp(first({choice->sql, choice->args}), 0, 3));
        const D::Statement summary = statements.summary(mostMatch, reading);
        run({summary.sql, summary.args});
    }

    // What a search's page and then its figures run (readLedger: the page leaves the
    // matching products for the figures that follow it).
    void movementPageThenFigures(const ReportFilterState& filters) {
        using D = StockMovementLocalDataSource;
        const D::Statements statements(filters, 1, true);
        const auto chosen = [&] {
            return statements.plan(static_cast<D::SearchPlan>(
                statements.share() ? std::clamp(first(*statements.share()), 0, 5) : 0));
        };
        run(QStringLiteral("BEGIN"));
        run(D::dropStatement());
        run(D::dropMatchesStatement());
        for (const SqlFragment& s : statements.matches()) run(s);
        const D::Plan page = chosen();
        run(page.materialize);
        const bool figuresLater = statements.searching() && page.days;
        if (!figuresLater) figures(page);
        run(D::rowsStatement(1));
        run(D::dropStatement());
        if (figuresLater && !statements.matches().isEmpty()) {
            run(QStringLiteral("COMMIT"));
            run(QStringLiteral("BEGIN"));
            run(D::dropStatement());
            const D::Plan later = chosen();
            if (!later.days) run(later.materialize);
            figures(later);
            run(D::dropStatement());
        }
        run(D::dropMatchesStatement());
        run(QStringLiteral("COMMIT"));
    }

private:
    void figures(const StockMovementLocalDataSource::Plan& plan) {
        using D = StockMovementLocalDataSource;
        if (plan.days) {
            run(*plan.days);
            return;
        }
        run(D::summaryStatement());
        run(D::trendStatement());
        run(D::countStatement());
    }
};

struct Case {
    std::string name;
    std::function<void()> app;
    std::function<void(Floor&)> floor;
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
        pinToOneProcessor();
        std::fflush(stdout);
        const QString path = BenchFloor::historyDatabase("AMBREL_WIDE_SEARCH_BENCH_DB",
                                                         QStringLiteral("ambrel_wide_search_bench"), kProducts);
        auto service = std::make_shared<DatabaseService>();
        QCoro::waitFor(service->openFile(path));
        if (!waited(service->run([s = service.get()](SQLite::Database&) { return s->keptTotalsUsable(); })))
            throw std::runtime_error("the kept totals cannot be read");
        SaleHistoryDatasource history(service);
        StockMovementLocalDataSource movement(service);
        Floor floor(path);

        std::vector<Case> cases;
        for (const char* text : {"er", "a"}) {
            SalesQuery query;  // the whole history: no bounds
            query.searchQuery = QString::fromLatin1(text);
            cases.push_back({std::string("history/") + text,
                             [&history, query] {
                                 const auto answer = waited(history.getSalesFigures(query, nullptr));
                                 if (!answer.isSuccess()) throw std::runtime_error(answer.error().message.toStdString());
                             },
                             [query](Floor& f) { f.salesFigures(query); }});
        }
        for (const char* text : {"er", "a"}) {
            const ReportFilterState filters = ReportFilterState::initial(QDateTime::currentDateTime())
                                                  .copyWith(ReportDateRange::allTime(QDateTime::currentDateTime()),
                                                            QString::fromLatin1(text));
            cases.push_back({std::string("stockMovement/") + text,
                             [&movement, filters] {
                                 const StockMovementData page = waited(movement.fetch(
                                     filters, 1, std::nullopt, StockMovementLocalDataSource::Reading::pageFirst));
                                 if (page.figuresPending) waited(movement.fetchFigures(filters));
                             },
                             [filters](Floor& f) { f.movementPageThenFigures(filters); }});
        }

        const int rounds = std::max(1, qEnvironmentVariableIsSet("AMBREL_WIDE_SEARCH_ROUNDS")
                                           ? qEnvironmentVariableIntValue("AMBREL_WIDE_SEARCH_ROUNDS")
                                           : 7);
        std::printf("\nmedians of %d rounds (ms; cpu: the process's processor time)\n%-20s %9s %9s %6s %9s %9s %6s\n",
                    rounds, "search", "app", "floor", "ratio", "app cpu", "floor cpu", "< 1 s");
        for (const Case& c : cases) {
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
                const auto timeFloor = [&] { timed([&] { c.floor(floor); }, floors, floorCpu); };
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
