// The sales history page on a shop's two-year history (bench/seed_demo_db: 100,000 products,
// 1,000,000 sale lines), each change beside a floor measured in the same entry: the very
// statements, bound values and rows the application's connection ran for that change
// (recorded in an untimed round), replayed through the SQLite C API on a connection of its
// own, its statements cached where the application's statement cache holds them. The
// floor's connection also runs, untimed, what the application's runs before the change (the
// holder brought to where the change starts) and after it (a search's figures), so that
// both page caches hold alike. App and floor take turns, which goes first alternating,
// and each entry reports both medians and their ratio (target <= 1.3); a table of them
// closes the run.
//   firstPage           the page's first load in a new process (this month, newest first),
//                       beside a new process that replays it, each after the file's pages
//                       were dropped from the system's cache; with both peaks
//   pageAgain           the page opened again in a running application (a new holder)
//   laterPage           page 5 of that view
//   range/<filter>      choosing a date filter; payment/<method> choosing a payment method
//   sort/<column>/<dir> sorting this month's sales
//   till/<range>        choosing the file's own till (all of the demo shop's sales) this
//                       month or over the whole history: its page and figures
//   search/<range>      typing "a" (a letter nearly every product name holds): its page
//   partSearch/<range>  typing "er" (two letters a third of the product names hold): its page
//   searchFigures/<range>, partSearchFigures/<range>  the same until its count and figures,
//                       which follow the page, are in
// Before the runs, a new process loads the first page on an empty shop, for the peak memory
// the demo shop's history adds.
//   AMBREL_SALES_HISTORY_BENCH_DB  the demo file (default: AMBREL_BENCH_DATA's, else one
//                                  written to the temporary folder)
// The run pins itself to one processor (AMBREL_BENCH_CPU chooses which).
#include "bench_floor.h"
#include "demo_data.h"

#include "core/database/database_service.h"
#include "core/utils/stored_time.h"
#include "features/sale_history/data/datasources/sale_history_datasource.h"
#include "features/sale_history/presentation/cubit/sales_history_cubit.h"

#include <SQLiteCpp/Database.h>
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace sale_history;

namespace {

constexpr int kProducts = 100'000;

QTemporaryDir& workDir() {
    static QTemporaryDir dir;
    return dir;
}

// ---- the cases -------------------------------------------------------------------------------

struct Run {
    QString path;
    std::shared_ptr<DatabaseService> service;
    std::shared_ptr<SaleHistoryDatasource> datasource;
    // One for the run, as the application's connection and its statement cache are.
    std::unique_ptr<BenchFloor::Replay> floor;
};

Run& run() {
    static Run r;
    return r;
}

// A change of the page: how to bring a holder to where it starts (untimed) and the change
// itself (timed).
struct Case {
    std::string name;
    std::function<void(SalesHistoryCubit&)> before;
    std::function<void(SalesHistoryCubit&)> change;
};

void settled(SalesHistoryCubit& cubit) {
    if (const auto* error = std::get_if<SalesHistoryError>(&cubit.state()))
        throw std::runtime_error(error->message.toStdString());
    if (!std::holds_alternative<SalesHistoryLoaded>(cubit.state())) throw std::runtime_error("the page did not load");
    benchmark::DoNotOptimize(std::get<SalesHistoryLoaded>(cubit.state()).pagedSales().size());
}

void loadDefault(SalesHistoryCubit& cubit) { QCoro::waitFor(cubit.loadSales()); }

// The file's own till, read once.
QString thisTill() {
    static const QString id = [] {
        auto future = run().service->run([](SQLite::Database& db) {
            return QString::fromStdString(db.execAndGet("SELECT till_id FROM till").getString());
        });
        return future.result();
    }();
    return id;
}

// Until no answer is awaited: a search's figures come after its page.
void untilAnswered(SalesHistoryCubit& cubit) {
    while (cubit.isReading()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

std::vector<Case> cases() {
    std::vector<Case> list;
    list.push_back({"pageAgain", [](SalesHistoryCubit&) {}, loadDefault});
    list.push_back({"laterPage", loadDefault, [](SalesHistoryCubit& c) { QCoro::waitFor(c.goToPage(5)); }});
    const std::pair<const char*, DateRangeFilter> ranges[] = {{"today", DateRangeFilter::today},
                                                              {"yesterday", DateRangeFilter::yesterday},
                                                              {"last7Days", DateRangeFilter::last7Days},
                                                              {"wholeHistory", DateRangeFilter::custom}};
    for (const auto& entry : ranges) {
        const DateRangeFilter range = entry.second;
        list.push_back({std::string("range/") + entry.first, loadDefault,
                        [range](SalesHistoryCubit& c) { QCoro::waitFor(c.setDateRangeFilter(range)); }});
    }
    for (const PaymentMethod method : {PaymentMethod::cash, PaymentMethod::card, PaymentMethod::mixed})
        list.push_back({"payment/" + PaymentMethods::name(method).toStdString(), loadDefault,
                        [method](SalesHistoryCubit& c) { QCoro::waitFor(c.setPaymentMethod(method)); }});
    for (const auto& entry :
         {std::pair{"thisMonth", DateRangeFilter::thisMonth}, std::pair{"wholeHistory", DateRangeFilter::custom}}) {
        const DateRangeFilter range = entry.second;
        list.push_back({std::string("till/") + entry.first,
                        [range](SalesHistoryCubit& c) {
                            loadDefault(c);
                            if (range != DateRangeFilter::thisMonth) QCoro::waitFor(c.setDateRangeFilter(range));
                        },
                        [](SalesHistoryCubit& c) {
                            QCoro::waitFor(c.setOrigin(SaleOrigin{thisTill(), {}, false}));
                        }});
    }
    const std::pair<const char*, SortColumn> columns[] = {{"saleId", SortColumn::saleId},
                                                          {"dateTime", SortColumn::dateTime},
                                                          {"itemsCount", SortColumn::itemsCount},
                                                          {"quantity", SortColumn::quantity},
                                                          {"totalAmount", SortColumn::totalAmount}};
    for (const auto& entry : columns) {
        const char* name = entry.first;
        const SortColumn column = entry.second;
        for (const SortDirection direction : {SortDirection::ascending, SortDirection::descending}) {
            const bool ascending = direction == SortDirection::ascending;
            // A column starts ascending; its second click turns it round.
            Case sort{std::string("sort/") + name + (ascending ? "/asc" : "/desc"),
                      [column, ascending](SalesHistoryCubit& c) {
                          loadDefault(c);
                          if (!ascending) QCoro::waitFor(c.sortBy(column));
                      },
                      [column](SalesHistoryCubit& c) { QCoro::waitFor(c.sortBy(column)); }};
            if (column == SortColumn::dateTime && ascending) {
                // The default sort is this column descending: its first click turns it round.
                sort.before = loadDefault;
            } else if (column == SortColumn::dateTime) {
                sort.before = [](SalesHistoryCubit& c) {
                    loadDefault(c);
                    QCoro::waitFor(c.sortBy(SortColumn::dateTime));
                };
            }
            list.push_back(sort);
        }
    }
    for (const auto& search : {std::pair{"search", "a"}, std::pair{"partSearch", "er"}}) {
        for (const auto& entry :
             {std::pair{"thisMonth", DateRangeFilter::thisMonth}, std::pair{"wholeHistory", DateRangeFilter::custom}}) {
            const char* name = entry.first;
            const DateRangeFilter range = entry.second;
            const QString text = QString::fromLatin1(search.second);
            for (const bool figures : {false, true}) {
                Case c{std::string(search.first) + (figures ? "Figures/" : "/") + name,
                       [range](SalesHistoryCubit& c) {
                           loadDefault(c);
                           if (range != DateRangeFilter::thisMonth) QCoro::waitFor(c.setDateRangeFilter(range));
                       },
                       [text, figures](SalesHistoryCubit& c) {
                           QCoro::waitFor(c.search(text));
                           if (figures) untilAnswered(c);
                       }};
                list.push_back(c);
            }
        }
    }
    return list;
}

using BenchFloor::median;

struct Medians {
    double app = 0;
    double floor = 0;
};
std::vector<std::pair<std::string, Medians>> table;

// What the application's connection runs in a round: the holder brought to where the change
// starts, the change from its start until it answers (the timed part; figures that follow
// a page's answer are not part of the page's change), and what follows it (those figures).
struct Round {
    BenchFloor::Script before;
    BenchFloor::Script change;
    BenchFloor::Script after;
};

Round recordRound(const Case& c) {
    for (int round = 0; round < 2; ++round) {
        SalesHistoryCubit cubit(run().datasource);
        if (round == 0) {  // the application's statements prepared and cached, as in the timed rounds
            c.before(cubit);
            untilAnswered(cubit);
            c.change(cubit);
            untilAnswered(cubit);
            continue;
        }
        Round recorded;
        BenchFloor::Recording recording;
        c.before(cubit);
        untilAnswered(cubit);
        recorded.before = recording.script();
        c.change(cubit);
        BenchFloor::Script soFar = recording.script();
        recorded.change.assign(soFar.begin() + static_cast<std::ptrdiff_t>(recorded.before.size()), soFar.end());
        untilAnswered(cubit);
        settled(cubit);
        soFar = recording.stop();
        recorded.after.assign(
            soFar.begin() + static_cast<std::ptrdiff_t>(recorded.before.size() + recorded.change.size()), soFar.end());
        return recorded;
    }
    return {};
}

void runCase(benchmark::State& state, const Case& c) {
    const Round recorded = recordRound(c);
    const BenchFloor::Script& script = recorded.change;
    BenchFloor::showIfAsked(c.name, script);
    // Its statements prepared once, as the application's were.
    run().floor->run(recorded.before);
    run().floor->run(script);
    run().floor->run(recorded.after);
    std::vector<double> apps, floors;
    int round = 0;
    for (auto _ : state) {
        // Both connections are brought to where the change starts, untimed, the floor's first
        // (the timed pair follows the holder's reads, as it did when only the application's
        // ran); the floor's also reads a search's figures after its change, as the
        // application's does: both page caches hold alike.
        run().floor->run(recorded.before);
        SalesHistoryCubit cubit(run().datasource);
        c.before(cubit);
        untilAnswered(cubit);
        double app = 0;
        double floor = 0;
        const auto timeApp = [&] {
            QElapsedTimer timer;
            timer.start();
            c.change(cubit);
            app = timer.nsecsElapsed() / 1e9;
            untilAnswered(cubit);  // figures still on their way would run beside the floor
            settled(cubit);
        };
        const auto timeFloor = [&] {
            QElapsedTimer timer;
            timer.start();
            run().floor->run(script);
            floor = timer.nsecsElapsed() / 1e9;
            run().floor->run(recorded.after);
        };
        // Which goes first alternates: run back to back, the second of two alike ran a
        // quarter faster on the processor's warm caches.
        if (round++ % 2 == 0) {
            timeFloor();
            timeApp();
        } else {
            timeApp();
            timeFloor();
        }
        state.SetIterationTime(app);
        apps.push_back(app);
        floors.push_back(floor);
    }
    const Medians m{median(apps) * 1e3, median(floors) * 1e3};
    state.counters["median_ms"] = m.app;
    state.counters["floor_median_ms"] = m.floor;
    state.counters["x_floor"] = m.floor > 0 ? m.app / m.floor : 0;
    state.counters["statements"] = static_cast<double>(script.size());
    table.emplace_back(c.name, m);
}

void registerAll() {
    static const std::vector<Case> list = cases();
    for (const Case& c : list) {
        const bool slow = c.name.find("wholeHistory") != std::string::npos;
        benchmark::RegisterBenchmark(c.name.c_str(), [&c](benchmark::State& state) { runCase(state, c); })
            ->UseManualTime()
            ->Iterations(slow ? 7 : 21)
            ->Unit(benchmark::kMillisecond);
    }
}

void printTable() {
    std::printf("\nmedians (ms)\n%-28s %10s %10s %7s\n", "change", "app", "floor", "ratio");
    for (const auto& [name, m] : table)
        std::printf("%-28s %10.2f %10.2f %7.2f\n", name.c_str(), m.app, m.floor, m.floor > 0 ? m.app / m.floor : 0);
}

// ---- the first page in a new process ---------------------------------------------------------

// Child mode "--first-page <file>": opens the file as the application does, loads the first
// page and prints the milliseconds from before the open and the peak memory.
int firstPageChild(const QString& path) {
    QElapsedTimer timer;
    timer.start();
    auto service = std::make_shared<DatabaseService>();
    QCoro::waitFor(service->openFile(path));
    {
        SalesHistoryCubit cubit(std::make_shared<SaleHistoryDatasource>(service));
        QCoro::waitFor(cubit.loadSales());
        settled(cubit);
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    QCoro::waitFor(service->close());
    BenchFloor::printChildFigures(ms);
    return 0;
}

void firstPage() {
    const BenchFloor::ChildFigures empty =
        BenchFloor::runChild({QStringLiteral("--first-page"), workDir().filePath(QStringLiteral("empty.db"))});
    const BenchFloor::FirstVisit visit =
        BenchFloor::firstVisit(run().path, {QStringLiteral("--first-page"), run().path}, 9);
    std::printf("first page in a new process (median of 9, page cache %s): app %.2f ms, floor %.2f ms, ratio %.2f; "
                "peak %.1f MiB (floor %.1f MiB; empty shop %.1f MiB, so the history adds %.1f MiB)\n\n",
                visit.cacheDropped ? "dropped" : "NOT dropped", visit.appMs, visit.floorMs, visit.ratio(),
                visit.appPeakMiB, visit.floorPeakMiB, empty.peakMiB, visit.appPeakMiB - empty.peakMiB);
    std::fflush(stdout);
    table.emplace_back("firstPage (new process)", Medians{visit.appMs, visit.floorMs});
}

}  // namespace

int main(int argc, char** argv) {
    takeSystemTimeZoneOnce();  // as the application starts
    // Opening a database writes a diagnostics line; keep it out of the user's own log.
    if (qEnvironmentVariableIsEmpty("AMBREL_DEBUG_LOG"))
        qputenv("AMBREL_DEBUG_LOG", QFile::encodeName(workDir().filePath(QStringLiteral("debug.txt"))));
    if (const int code = BenchFloor::replayChildMain(argc, argv); code >= 0) return code;
    QCoreApplication app(argc, argv);
    try {
        if (argc == 3 && std::strcmp(argv[1], "--first-page") == 0)
            return firstPageChild(QString::fromLocal8Bit(argv[2]));
        BenchFloor::pinToOneProcessor();
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
        run().path = BenchFloor::historyDatabase("AMBREL_SALES_HISTORY_BENCH_DB",
                                                 QStringLiteral("ambrel_sales_history_bench"), kProducts);
        firstPage();
        run().service = std::make_shared<DatabaseService>();
        QCoro::waitFor(run().service->openFile(run().path));
        run().datasource = std::make_shared<SaleHistoryDatasource>(run().service);
        run().floor = std::make_unique<BenchFloor::Replay>(run().path, BenchFloor::openingScript(run().path));
        registerAll();
        benchmark::RunSpecifiedBenchmarks();
        printTable();
        std::printf("peak memory of this process: %.1f MiB\n", BenchFloor::ownPeakMiB());
        run().floor.reset();
        run().datasource.reset();
        QCoro::waitFor(run().service->close());
        run().service.reset();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sales_history_bench failed: %s\n", e.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
