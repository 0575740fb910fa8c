// The sales history page on a shop's two-year history (bench/seed_demo_db: 100,000 products,
// 1,000,000 sale lines), each change beside a floor measured in the same entry: the very
// statements and arguments the data source runs, through the SQLite C API on a connection
// of its own with the application's settings. App and floor take turns within every entry,
// and each entry reports both medians and their ratio (target <= 1.3); a table of them
// closes the run.
//   firstPage           a new page's first load (this month, newest first)
//   laterPage           page 5 of that view
//   range/<filter>      choosing a date filter; payment/<method> choosing a payment method
//   sort/<column>/<dir> sorting this month's sales
//   search/<range>      typing "a" (a letter nearly every product name holds): its page
//   partSearch/<range>  typing "er" (two letters a third of the product names hold): its page
//   searchFigures/<range>, partSearchFigures/<range>  the same until its count and figures,
//                       which follow the page, are in (floor: the page's and the figures' statements)
// Before the runs, two new processes each load the first page, one on an empty shop and one
// on the demo file, and print their peak resident memory (getrusage).
//   AMBREL_SALES_HISTORY_BENCH_DB  the demo file (default: one written to the temporary folder)
// Pin the run to one processor, as the README says: taskset -c 4 build/bench/bench/sales_history_bench
#include "bench_floor.h"
#include "demo_data.h"

#include "core/database/database_service.h"
#include "core/utils/stored_time.h"
#include "features/sale_history/data/datasources/sale_history_datasource.h"
#include "features/sale_history/presentation/cubit/sales_history_cubit.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace SalesHistory;
using Statement = SaleHistoryDatasource::Statement;

namespace {

constexpr int kProducts = 100'000;

QTemporaryDir& workDir() {
    static QTemporaryDir dir;
    return dir;
}

// ---- the floor -----------------------------------------------------------------------------

class Floor : public BenchFloor::Connection {
public:
    using BenchFloor::Connection::Connection;

    // What getSalesPage runs: the summary when asked (with a search, after the choices of
    // how to read it), the page, then the page's lines and what part refunds gave back.
    void page(const SalesPageQuery& query, bool withSummary) {
        if (withSummary) {
            bool mostMatch = false;
            if (const auto share = SaleHistoryDatasource::shareStatement(query)) {
                QStringList most;
                run(*share, &most);
                mostMatch = !most.isEmpty() && most.front() == QStringLiteral("1");
            }
            auto reading = SaleHistoryDatasource::SearchReading::byLine;
            if (const auto choice = SaleHistoryDatasource::readingStatement(query)) {
                QStringList answer;
                run(*choice, &answer);
                if (!answer.isEmpty()) reading = static_cast<SaleHistoryDatasource::SearchReading>(answer.front().toInt());
            }
            run(SaleHistoryDatasource::summaryStatement(query, true, mostMatch, reading));
        }
        QStringList ids;
        run(SaleHistoryDatasource::pageStatement(query), &ids);
        if (ids.isEmpty()) return;
        run(SaleHistoryDatasource::linesStatement(ids));
        run(SaleHistoryDatasource::refundsStatement(ids));
    }

private:
    void run(const Statement& statement, QStringList* firstColumn = nullptr) {
        BenchFloor::Connection::run(statement.sql, statement.args, firstColumn);
    }
};

// ---- the cases -------------------------------------------------------------------------------

struct Run {
    QString path;
    std::shared_ptr<DatabaseService> service;
    std::shared_ptr<SaleHistoryDatasource> datasource;
    std::unique_ptr<Floor> floor;
};

Run& run() {
    static Run r;
    return r;
}

// A change of the page: how to bring a holder to where it starts (untimed), the change
// itself (timed), and the view the change shows, for the floor.
struct Case {
    std::string name;
    std::function<void(SalesHistoryCubit&)> before;
    std::function<void(SalesHistoryCubit&)> change;
    ActiveFilters filters;
    SortColumn column = SortColumn::dateTime;
    SortDirection direction = SortDirection::descending;
    int page = 1;
    bool withSummary = true;
};

void settled(SalesHistoryCubit& cubit) {
    if (const auto* error = std::get_if<SalesHistoryError>(&cubit.state()))
        throw std::runtime_error(error->message.toStdString());
    if (!std::holds_alternative<SalesHistoryLoaded>(cubit.state())) throw std::runtime_error("the page did not load");
    benchmark::DoNotOptimize(std::get<SalesHistoryLoaded>(cubit.state()).pagedSales().size());
}

void loadDefault(SalesHistoryCubit& cubit) { QCoro::waitFor(cubit.loadSales()); }

// Until no answer is awaited: a search's figures come after its page.
void untilAnswered(SalesHistoryCubit& cubit) {
    while (cubit.isReading()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

std::vector<Case> cases() {
    std::vector<Case> list;
    list.push_back({"firstPage", [](SalesHistoryCubit&) {}, loadDefault, kDefaultFilters});
    Case later{"laterPage", loadDefault, [](SalesHistoryCubit& c) { QCoro::waitFor(c.goToPage(5)); }, kDefaultFilters};
    later.page = 5;
    later.withSummary = false;
    list.push_back(later);
    const std::pair<const char*, DateRangeFilter> ranges[] = {{"today", DateRangeFilter::today},
                                                             {"yesterday", DateRangeFilter::yesterday},
                                                             {"last7Days", DateRangeFilter::last7Days},
                                                             {"wholeHistory", DateRangeFilter::custom}};
    for (const auto& entry : ranges) {
        const DateRangeFilter range = entry.second;
        list.push_back({std::string("range/") + entry.first, loadDefault,
                        [range](SalesHistoryCubit& c) { QCoro::waitFor(c.setDateRangeFilter(range)); },
                        kDefaultFilters.copyWith({.dateRangeFilter = range})});
    }
    for (const PaymentMethod method : {PaymentMethod::cash, PaymentMethod::card, PaymentMethod::mixed})
        list.push_back({"payment/" + PaymentMethods::name(method).toStdString(), loadDefault,
                        [method](SalesHistoryCubit& c) { QCoro::waitFor(c.setPaymentMethod(method)); },
                        kDefaultFilters.copyWith({.paymentMethod = method})});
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
                      [column](SalesHistoryCubit& c) { QCoro::waitFor(c.sortBy(column)); }, kDefaultFilters};
            sort.column = column;
            sort.direction = direction;
            sort.withSummary = false;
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
        for (const auto& entry : {std::pair{"thisMonth", DateRangeFilter::thisMonth},
                                  std::pair{"wholeHistory", DateRangeFilter::custom}}) {
            const char* name = entry.first;
            const DateRangeFilter range = entry.second;
            const QString text = QString::fromLatin1(search.second);
            const ActiveFilters base = kDefaultFilters.copyWith({.dateRangeFilter = range});
            for (const bool figures : {false, true}) {
                Case c{std::string(search.first) + (figures ? "Figures/" : "/") + name,
                       [range](SalesHistoryCubit& c) {
                           loadDefault(c);
                           if (range != DateRangeFilter::thisMonth) QCoro::waitFor(c.setDateRangeFilter(range));
                       },
                       [text, figures](SalesHistoryCubit& c) {
                           QCoro::waitFor(c.search(text));
                           if (figures) untilAnswered(c);
                       },
                       base.copyWith({.searchQuery = text})};
                // The page alone, then the page and its figures, against the same statements.
                c.withSummary = figures;
                list.push_back(c);
            }
        }
    }
    return list;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

struct Medians {
    double app = 0;
    double floor = 0;
};
std::vector<std::pair<std::string, Medians>> table;

void runCase(benchmark::State& state, const Case& c) {
    std::vector<double> apps, floors;
    for (auto _ : state) {
        SalesHistoryCubit cubit(run().datasource);
        c.before(cubit);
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
            const SalesPageQuery query =
                pageQuery(c.filters, c.column, c.direction, c.page, QDateTime::currentDateTime());
            QElapsedTimer timer;
            timer.start();
            run().floor->page(query, c.withSummary);
            floor = timer.nsecsElapsed() / 1e9;
        };
        // Each right after the other's work (the floor after the untimed start of the view),
        // so that both find the processor's caches holding the other's pages: run back to
        // back, the second of two alike ran a quarter faster.
        timeFloor();
        timeApp();
        state.SetIterationTime(app);
        apps.push_back(app);
        floors.push_back(floor);
    }
    const Medians m{median(apps) * 1e3, median(floors) * 1e3};
    state.counters["median_ms"] = m.app;
    state.counters["floor_median_ms"] = m.floor;
    state.counters["x_floor"] = m.floor > 0 ? m.app / m.floor : 0;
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

// ---- peak memory of a first load, in a new process ----------------------------------------------

// Child mode "--first-page <file>": opens the file as the application does, loads the first
// page and prints the process's peak resident KiB.
int firstPageChild(const QString& path) {
    auto service = std::make_shared<DatabaseService>();
    QCoro::waitFor(service->openFile(path));
    {
        SalesHistoryCubit cubit(std::make_shared<SaleHistoryDatasource>(service));
        QCoro::waitFor(cubit.loadSales());
        settled(cubit);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    QCoro::waitFor(service->close());
    std::printf("%ld\n", usage.ru_maxrss);
    return 0;
}

long peakKiB(const QString& path) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--first-page"), path});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        throw std::runtime_error("the first-page process failed: " + child.readAllStandardError().toStdString());
    return QString::fromLatin1(child.readAllStandardOutput()).trimmed().toLong();
}

void printPeakMemory() {
    const long empty = peakKiB(workDir().filePath(QStringLiteral("empty.db")));
    const long demo = peakKiB(run().path);
    std::printf("peak memory of the first page's load (new process): empty shop %.1f MiB, demo shop %.1f MiB, "
                "difference %.1f MiB (target < 50)\n\n",
                empty / 1024.0, demo / 1024.0, (demo - empty) / 1024.0);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    takeSystemTimeZoneOnce();  // as the application starts
    // Opening a database writes a diagnostics line; keep it out of the user's own log.
    if (qEnvironmentVariableIsEmpty("AMBREL_DEBUG_LOG"))
        qputenv("AMBREL_DEBUG_LOG", QFile::encodeName(workDir().filePath(QStringLiteral("debug.txt"))));
    QCoreApplication app(argc, argv);
    try {
        if (argc == 3 && std::strcmp(argv[1], "--first-page") == 0)
            return firstPageChild(QString::fromLocal8Bit(argv[2]));
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
        run().path = BenchFloor::historyDatabase("AMBREL_SALES_HISTORY_BENCH_DB",
                                                 QStringLiteral("ambrel_sales_history_bench"), kProducts);
        printPeakMemory();
        run().service = std::make_shared<DatabaseService>();
        QCoro::waitFor(run().service->openFile(run().path));
        run().datasource = std::make_shared<SaleHistoryDatasource>(run().service);
        run().floor = std::make_unique<Floor>(run().path);
        registerAll();
        benchmark::RunSpecifiedBenchmarks();
        printTable();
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
