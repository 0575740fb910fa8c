// The eight reports at shop scale (100,000 products, 1,000,000 sale lines over two years,
// 300,000 receipt lines), each beside a floor measured in the same run on the same file: the
// very statements, bound values and rows the application's connection ran for the operation
// (recorded in an untimed round), replayed through the SQLite C API on a connection of its
// own, its statements cached where the application's statement cache holds them.
//   <report>/<period>/<operation>  the state holder's operation until its state settles,
//                                  app and floor strictly alternating
// Periods: the last 30 days and the whole history; operations: a full load, a page change,
// one search keystroke ("a", too short for the substring index), a search of a code ("0123",
// through the index) and a two-letter search a third of the products match ("er"), for the
// profit report sorting by cost, and for the stock movement report the figures of the two
// searches, which follow their page. Each report's first load in a new process (opening the
// file, then the load) is timed before the rest beside a new process replaying it, each
// after the file's pages were dropped from the system's cache, and a table of medians with
// their ratio (target <= 1.3) closes the run.
//   AMBREL_REPORTS_BENCH_DB  an existing demo database to use instead of AMBREL_BENCH_DATA's
//                            or a new one
// The run pins itself to one processor (AMBREL_BENCH_CPU chooses which).
#include "bench_floor.h"
#include "demo_data.h"

#include "core/database/database_service.h"
#include "core/utils/stored_time.h"
#include "features/reports/data/datasources/inventory_valuation_local_datasource.h"
#include "features/reports/data/datasources/low_stock_local_datasource.h"
#include "features/reports/data/datasources/out_of_stock_local_datasource.h"
#include "features/reports/data/datasources/profit_report_local_datasource.h"
#include "features/reports/data/datasources/sales_report_local_datasource.h"
#include "features/reports/data/datasources/stock_adjustment_history_local_datasource.h"
#include "features/reports/data/datasources/stock_movement_local_datasource.h"
#include "features/reports/data/datasources/supplier_purchases_local_datasource.h"
#include "features/reports/presentation/cubit/inventory_valuation_cubit.h"
#include "features/reports/presentation/cubit/low_stock_cubit.h"
#include "features/reports/presentation/cubit/out_of_stock_cubit.h"
#include "features/reports/presentation/cubit/profit_report_cubit.h"
#include "features/reports/presentation/cubit/sales_report_cubit.h"
#include "features/reports/presentation/cubit/stock_adjustment_history_cubit.h"
#include "features/reports/presentation/cubit/stock_movement_cubit.h"
#include "features/reports/presentation/cubit/supplier_purchases_cubit.h"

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
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace reports;

namespace {

constexpr int kProducts = 100'000;

// ---- the reports ---------------------------------------------------------------------------

// settle: waits, untimed, for what an operation left running (figures that follow a page).
// partSearch: a search about a third of the products match ("er"), between the one-letter
// search nearly every product matches and the product code few do.
enum class Operation { load, page, search, codeSearch, partSearch, costSort, searchFigures, partSearchFigures, settle };
const char* operationName(Operation op) {
    switch (op) {
    case Operation::load: return "load";
    case Operation::page: return "page";
    case Operation::search: return "search";
    case Operation::codeSearch: return "codeSearch";
    case Operation::partSearch: return "partSearch";
    case Operation::partSearchFigures: return "partSearchFigures";
    case Operation::costSort: return "costSort";
    case Operation::searchFigures: return "searchFigures";
    case Operation::settle: return "settle";
    }
    return "";
}

struct Period {
    const char* name;
    std::function<ReportDateRange()> range;
};

const std::vector<Period>& periods() {
    static const std::vector<Period> list{
        {"last30days", [] { return ReportDateRange::last30Days(QDateTime::currentDateTime()); }},
        {"wholeHistory",
         [] {
             return ReportDateRange{ReportDateRangePreset::custom, QDateTime(QDate(2000, 1, 1), QTime(0, 0)),
                                    QDateTime::currentDateTime()};
         }},
    };
    return list;
}

// A report: how to make its holder.
struct Report {
    const char* name;
    // Makes a holder over the service and answers the operations, each run to its end.
    std::function<std::function<void(Operation, ReportDateRange)>(std::shared_ptr<DatabaseService>)> holder;
};

QString searchText(Operation op) {
    if (op == Operation::codeSearch) return QStringLiteral("0123");
    if (op == Operation::partSearch || op == Operation::partSearchFigures) return QStringLiteral("er");
    return QStringLiteral("a");
}

template <typename Cubit, typename Datasource>
std::function<std::function<void(Operation, ReportDateRange)>(std::shared_ptr<DatabaseService>)> holderOf() {
    return [](std::shared_ptr<DatabaseService> service) {
        auto cubit = std::make_shared<Cubit>(std::make_shared<Datasource>(std::move(service)));
        // A load with the period and no search: choosing the period or clearing the search is
        // that load when one of them has to change.
        return [cubit](Operation op, ReportDateRange range) {
            bool loaded = false;
            if (!(cubit->state().filters.dateRange == range)) {
                QCoro::waitFor(cubit->updateDateRange(range));
                loaded = true;
            }
            if (op == Operation::load && !cubit->state().filters.searchQuery.isEmpty()) {
                QCoro::waitFor(cubit->updateSearch(QString()));
                loaded = true;
            }
            switch (op) {
            case Operation::load:
                if (!loaded) QCoro::waitFor(cubit->load());
                break;
            case Operation::page: QCoro::waitFor(cubit->changePage(2)); break;
            case Operation::search:
            case Operation::codeSearch:
            case Operation::partSearch: QCoro::waitFor(cubit->updateSearch(searchText(op))); break;
            case Operation::searchFigures:
            case Operation::partSearchFigures: QCoro::waitFor(cubit->updateSearch(searchText(op))); [[fallthrough]];
            case Operation::settle:
                if constexpr (requires { cubit->state().data->figuresPending; }) {
                    while (cubit->state().data && cubit->state().data->figuresPending)
                        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                }
                break;
            case Operation::costSort:
                // Each time the other direction: the whole history costed either way.
                if constexpr (requires { cubit->changeSort(QString()); })
                    QCoro::waitFor(cubit->changeSort(QStringLiteral("cost")));
                break;
            }
            if (cubit->state().status == ReportStatus::error)
                throw std::runtime_error(cubit->state().errorMessage.value_or(QString()).toStdString());
        };
    };
}

const std::vector<Report>& reportList() {
    static const std::vector<Report> list{
        {"sales", holderOf<SalesReportCubit, SalesReportLocalDatasource>()},
        {"profit", holderOf<ProfitReportCubit, ProfitReportLocalDatasource>()},
        {"inventoryValuation", holderOf<InventoryValuationCubit, InventoryValuationLocalDatasource>()},
        {"lowStock", holderOf<LowStockCubit, LowStockLocalDatasource>()},
        {"outOfStock", holderOf<OutOfStockCubit, OutOfStockLocalDatasource>()},
        {"stockMovement", holderOf<StockMovementCubit, StockMovementLocalDatasource>()},
        {"supplierPurchases", holderOf<SupplierPurchasesCubit, SupplierPurchasesLocalDatasource>()},
        {"stockAdjustmentHistory",
         holderOf<StockAdjustmentHistoryCubit, ReportsStockAdjustmentHistoryLocalDatasource>()},
    };
    return list;
}

// ---- shared state of the run --------------------------------------------------------------

struct Run {
    QString path;
    std::shared_ptr<DatabaseService> service;
    // One for the run, as the application's connection and its statement cache are.
    std::unique_ptr<BenchFloor::Replay> floor;
};

Run& run() {
    static Run r;
    return r;
}

double seconds(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e9; }

// Each operation's median app and floor times (ms), by "<report>/<period>/<operation>".
std::map<std::string, std::pair<double, double>> medians;

using BenchFloor::median;

void registerAll() {
    for (const Report& report : reportList()) {
        for (const Period& period : periods()) {
            for (const Operation op :
                 {Operation::load, Operation::page, Operation::search, Operation::codeSearch, Operation::partSearch,
                  Operation::costSort, Operation::searchFigures, Operation::partSearchFigures}) {
                // Sorting by cost is the profit report's own; figures after the page the stock movement's.
                if (op == Operation::costSort && std::string(report.name) != "profit") continue;
                if ((op == Operation::searchFigures || op == Operation::partSearchFigures) &&
                    std::string(report.name) != "stockMovement")
                    continue;
                const std::string base = std::string(report.name) + "/" + period.name + "/" + operationName(op);
                auto holder = std::make_shared<std::function<void(Operation, ReportDateRange)>>();
                // App and floor take turns, each run right after the other's, so that both
                // find the processor's caches holding the other's pages: run back to back, the
                // second of two alike ran a quarter faster.
                benchmark::RegisterBenchmark(
                    base.c_str(),
                    [&report, &period, op, holder, base](benchmark::State& state) {
                        if (!*holder) *holder = report.holder(run().service);
                        const ReportDateRange range = period.range();
                        (*holder)(Operation::load, range);  // the period in place
                        // One untimed round keeps the application's statements prepared and
                        // leaves the holder where the timed rounds find it; the next is recorded.
                        (*holder)(op, range);
                        (*holder)(Operation::settle, range);
                        BenchFloor::Script script;
                        {
                            BenchFloor::Recording recording;
                            (*holder)(op, range);
                            script = recording.stop();
                        }
                        BenchFloor::showIfAsked(base, script);
                        (*holder)(Operation::settle, range);
                        std::vector<double> app;
                        std::vector<double> floor;
                        const auto timeApp = [&] {
                            QElapsedTimer timer;
                            timer.start();
                            (*holder)(op, range);
                            app.push_back(seconds(timer));
                            // nothing of this one runs beside the floor or the next one
                            (*holder)(Operation::settle, range);
                        };
                        const auto timeFloor = [&] {
                            QElapsedTimer timer;
                            timer.start();
                            run().floor->run(script);
                            floor.push_back(seconds(timer));
                        };
                        timeFloor();  // untimed: the first of the app's runs follows one too
                        floor.clear();
                        // Rounds until 21, or at least 3 once the app has taken a second: a
                        // millisecond's median needs many, a search of seconds a few.
                        for (auto _ : state) {
                            double spent = 0;
                            while (app.size() < 3 || (app.size() < 21 && spent < 1.0)) {
                                timeApp();
                                timeFloor();
                                spent += app.back();
                            }
                            state.SetIterationTime(median(app));
                        }
                        const double a = median(app) * 1000;
                        const double f = median(floor) * 1000;
                        state.counters["app_ms"] = a;
                        state.counters["floor_ms"] = f;
                        state.counters["x_floor"] = a / f;
                        state.counters["statements"] = static_cast<double>(script.size());
                        medians[base] = {a, f};
                    })
                    ->UseManualTime()
                    ->Iterations(1)
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }
}

// Child mode "--first-load <report> <period> <file>": opens the file as the application
// does and loads the report, then prints the milliseconds from before the open and the peak.
int firstLoadChild(const QString& name, const QString& periodName, const QString& path) {
    for (const Report& report : reportList()) {
        if (name != QLatin1String(report.name)) continue;
        for (const Period& period : periods()) {
            if (periodName != QLatin1String(period.name)) continue;
            const ReportDateRange range = period.range();
            QElapsedTimer timer;
            timer.start();
            auto service = std::make_shared<DatabaseService>();
            QCoro::waitFor(service->openFile(path));
            auto holder = report.holder(service);
            holder(Operation::load, range);
            const double ms = seconds(timer) * 1000;
            holder = {};
            QCoro::waitFor(service->close());
            BenchFloor::printChildFigures(ms);
            return 0;
        }
    }
    return 2;
}

// The first load of each report in a new process, beside a new process replaying what the
// application's ran: the medians of nine rounds, which of the two goes first alternating,
// each child starting with the file's pages dropped from the system's cache.
void firstLoads() {
    constexpr int kRounds = 9;
    std::printf("\nfirst load in a new process, from opening the file (ms, median of %d rounds)\n"
                "%-44s %10s %10s %7s %9s %9s\n",
                kRounds, "report/period", "app", "floor", "ratio", "peak MiB", "floor's");
    bool dropped = true;
    for (const Report& report : reportList()) {
        for (const Period& period : periods()) {
            const BenchFloor::FirstVisit visit =
                BenchFloor::firstVisit(run().path,
                                       {QStringLiteral("--first-load"), QString::fromLatin1(report.name),
                                        QString::fromLatin1(period.name), run().path},
                                       kRounds);
            dropped = dropped && visit.cacheDropped;
            std::printf("%-44s %10.1f %10.1f %7.2f %9.1f %9.1f\n",
                        (std::string(report.name) + "/" + period.name).c_str(), visit.appMs, visit.floorMs,
                        visit.ratio(), visit.appPeakMiB, visit.floorPeakMiB);
            std::fflush(stdout);
        }
    }
    std::printf("the file's pages %s dropped from the system's cache before each\n", dropped ? "were" : "were NOT");
}

void printRatios() {
    std::printf("\nmedians (ms), app and floor alternating\n%-52s %10s %10s %7s\n", "report/period/operation", "app",
                "floor", "ratio");
    for (const auto& [name, figures] : medians)
        std::printf("%-52s %10.1f %10.1f %7.2f\n", name.c_str(), figures.first, figures.second,
                    figures.first / figures.second);
}

}  // namespace

int main(int argc, char** argv) {
    takeSystemTimeZoneOnce();  // as the application starts
    const BenchFloor::PrivateDebugLog log;
    if (const int code = BenchFloor::replayChildMain(argc, argv); code >= 0) return code;
    QCoreApplication app(argc, argv);
    if (argc == 5 && std::strcmp(argv[1], "--first-load") == 0)
        return firstLoadChild(QString::fromLatin1(argv[2]), QString::fromLatin1(argv[3]),
                              QString::fromLocal8Bit(argv[4]));
    BenchFloor::pinToOneProcessor();
    benchmark::Initialize(&argc, argv);
    try {
        run().path =
            BenchFloor::historyDatabase("AMBREL_REPORTS_BENCH_DB", QStringLiteral("ambrel_reports_bench"), kProducts);
        firstLoads();
        run().service = std::make_shared<DatabaseService>();
        QCoro::waitFor(run().service->openFile(run().path));
        run().floor = std::make_unique<BenchFloor::Replay>(run().path, BenchFloor::openingScript(run().path));
        registerAll();
        benchmark::RunSpecifiedBenchmarks();
        printRatios();
        std::printf("peak memory of this process: %.1f MiB\n", BenchFloor::ownPeakMiB());
        run().floor.reset();
        QCoro::waitFor(run().service->close());
        run().service.reset();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "reports_bench failed: %s\n", e.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
