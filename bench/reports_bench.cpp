// The eight reports at shop scale (100,000 products, 1,000,000 sale lines over two years,
// 300,000 receipt lines), each beside a floor measured in the same process on the same file:
// the very statements and arguments its data source runs, through the SQLite C API on a
// connection of its own with the application's cache settings.
//   <report>/<period>/<operation>  the state holder's operation until its state settles,
//                                  alternating with the same statements through the C API
// Periods: the last 30 days and the whole history; operations: a full load, a page change,
// one search keystroke ("a", too short for the substring index), a search of a code ("0123",
// through the index) and a two-letter search a third of the products match ("er"), for the
// profit report sorting by cost, and for the stock movement report the figures of the two
// searches, which follow their page. The first load of each report on a new connection is
// timed before the rest, and a table of medians with their ratio (target <= 1.3) closes the run.
//   AMBREL_REPORTS_BENCH_DB  an existing demo database to use instead of a new one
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

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>


#include <algorithm>
#include <malloc.h>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace reports;

namespace {

constexpr int kProducts = 100'000;

// The floor: the statements through the C API on a connection of its own.
class Floor : public BenchFloor::Connection {
public:
    using BenchFloor::Connection::Connection;
    void run(const SqlFragment& statement) { BenchFloor::Connection::run(statement.sql, statement.args); }
};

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

// A report: how to make its holder and the statements one of its operations runs.
struct Report {
    const char* name;
    // Makes a holder over the service and answers the three operations, each run to its end.
    std::function<std::function<void(Operation, ReportDateRange)>(std::shared_ptr<DatabaseService>)> holder;
    // The statements the operation runs, in order.
    // rowsOnly: the operation reads no figures (a page change, or a page shown before its figures).
    std::function<std::vector<SqlFragment>(const ReportFilterState&, int page, bool rowsOnly,
                                           const std::optional<QString>& sortKey)>
        statements;
};

QString searchText(Operation op) {
    if (op == Operation::codeSearch) return QStringLiteral("0123");
    if (op == Operation::partSearch || op == Operation::partSearchFigures) return QStringLiteral("er");
    return QStringLiteral("a");
}

ReportFilterState filtersFor(Operation op, const ReportDateRange& range) {
    ReportFilterState filters = ReportFilterState::initial(QDateTime::currentDateTime()).copyWith(range);
    if (op == Operation::search || op == Operation::codeSearch || op == Operation::searchFigures ||
        op == Operation::partSearch || op == Operation::partSearchFigures)
        filters = filters.copyWith(std::nullopt, searchText(op));
    return filters;
}

template <typename Cubit, typename DataSource>
std::function<std::function<void(Operation, ReportDateRange)>(std::shared_ptr<DatabaseService>)> holderOf() {
    return [](std::shared_ptr<DatabaseService> service) {
        auto cubit = std::make_shared<Cubit>(std::make_shared<DataSource>(std::move(service)));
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
                case Operation::partSearchFigures:
                    QCoro::waitFor(cubit->updateSearch(searchText(op)));
                    [[fallthrough]];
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

// The statement's first value on the demo file, after the statements it reads the results of.
int firstValue(const SqlFragment& statement, const QList<SqlFragment>& before = {});

std::vector<SqlFragment> pagedStatements(const SqlFragment& summary, const SqlFragment& count,
                                         const SqlFragment& rows) {
    return {summary, count, rows};
}

const std::vector<Report>& reportList() {
    static const std::vector<Report> list{
        {"sales", holderOf<SalesReportCubit, SalesReportLocalDataSource>(),
         [](const ReportFilterState& f, int page, bool rowsOnly, const std::optional<QString>&) {
             using D = SalesReportLocalDataSource;
             const SqlFragment w = D::whereClause(f);
             // A full load counts the sales with the days; a page change counts them alone.
             if (rowsOnly) return std::vector<SqlFragment>{D::countStatement(w), D::rowsStatement(w, page, 20, true, std::nullopt)};
             const auto share = D::shareStatement(f);
             std::vector<SqlFragment> list;
             if (share) list.push_back(*share);
             list.push_back(D::trendStatement(f, true, share && firstValue(*share) != 0));
             list.push_back(D::rowsStatement(w, page, 20, true, std::nullopt));
             return list;
         }},
        {"profit", holderOf<ProfitReportCubit, ProfitReportLocalDataSource>(),
         [](const ReportFilterState& f, int page, bool, const std::optional<QString>& sortKey) {
             using D = ProfitReportLocalDataSource;
             const auto share = D::shareStatement(f);
             const auto wide = D::wideRangeStatement(f);
             std::vector<SqlFragment> list;
             if (share) list.push_back(*share);
             list.push_back(D::summaryStatement(f, true, share && firstValue(*share) != 0));
             if (wide) list.push_back(*wide);
             list.push_back(D::rowsStatement(f, page, true, sortKey, true, wide && firstValue(*wide) != 0));
             return list;
         }},
        {"inventoryValuation", holderOf<InventoryValuationCubit, InventoryValuationLocalDataSource>(),
         [](const ReportFilterState& f, int page, bool, const std::optional<QString>&) {
             using D = InventoryValuationLocalDataSource;
             const SqlFragment w = D::whereClause(f);
             return std::vector<SqlFragment>{D::summaryStatement(w), D::breakdownStatement(w), D::countStatement(w),
                                             D::rowsStatement(w, page, true, std::nullopt)};
         }},
        {"lowStock", holderOf<LowStockCubit, LowStockLocalDataSource>(),
         [](const ReportFilterState& f, int page, bool, const std::optional<QString>&) {
             const auto& q = LowStockLocalDataSource::queries();
             const SqlFragment w = q.where(f, true);
             return std::vector<SqlFragment>{q.summary(w), q.rows(w, page)};  // the summary counts the rows
         }},
        {"outOfStock", holderOf<OutOfStockCubit, OutOfStockLocalDataSource>(),
         [](const ReportFilterState& f, int page, bool, const std::optional<QString>&) {
             using D = OutOfStockLocalDataSource;
             const SqlFragment w = D::whereClause(f);
             return pagedStatements(D::summaryStatement(w), D::countStatement(w), D::rowsStatement(w, page));
         }},
        {"stockMovement", holderOf<StockMovementCubit, StockMovementLocalDataSource>(),
         [](const ReportFilterState& f, int page, bool rowsOnly, const std::optional<QString>&) {
             using D = StockMovementLocalDataSource;
             const SqlFragment drop{D::dropStatement(), {}};
             const SqlFragment dropMatches{D::dropMatchesStatement(), {}};
             const QList<SqlFragment> matches = D::matchesStatements(f);
             // The share of matching products decides the plan, as the data source asks it.
             const auto share = D::shareStatement(f);
             const D::Plan plan =
                 D::plan(f, page, true,
                         share ? static_cast<D::SearchPlan>(firstValue(*share, matches)) : D::SearchPlan{});
             std::vector<SqlFragment> list{SqlFragment{QStringLiteral("BEGIN"), {}}, drop, dropMatches};
             list.insert(list.end(), matches.begin(), matches.end());
             if (share) list.push_back(*share);
             list.push_back(plan.materialize);
             // A search over the kept days shows its page before its figures.
             const bool figuresAfter = rowsOnly && !f.searchQuery.trimmed().isEmpty() && plan.days;
             if (plan.days) {
                 if (!figuresAfter) list.push_back(*plan.days);
             } else {
                 for (const QString& statement : {D::summaryStatement(), D::trendStatement(), D::countStatement()})
                     list.push_back(SqlFragment{statement, {}});
             }
             for (const SqlFragment& statement :
                  {D::rowsStatement(page), drop, dropMatches, SqlFragment{QStringLiteral("COMMIT"), {}}})
                 list.push_back(statement);
             return list;
         }},
        {"supplierPurchases", holderOf<SupplierPurchasesCubit, SupplierPurchasesLocalDataSource>(),
         [](const ReportFilterState& f, int page, bool, const std::optional<QString>&) {
             const auto& q = SupplierPurchasesLocalDataSource::queries();
             const SqlFragment w = q.where(f, true);
             return pagedStatements(q.summary(w), q.count(w), q.rows(w, page));
         }},
        {"stockAdjustmentHistory",
         holderOf<StockAdjustmentHistoryCubit, ReportsStockAdjustmentHistoryLocalDataSource>(),
         [](const ReportFilterState& f, int page, bool, const std::optional<QString>&) {
             const auto& q = ReportsStockAdjustmentHistoryLocalDataSource::queries();
             const SqlFragment w = q.where(f, true);
             return pagedStatements(q.summary(w), q.count(w), q.rows(w, page));
         }},
    };
    return list;
}

// ---- shared state of the run --------------------------------------------------------------

struct Run {
    QString path;
    std::shared_ptr<DatabaseService> service;
    std::unique_ptr<Floor> floor;
};

Run& run() {
    static Run r;
    return r;
}

int firstValue(const SqlFragment& statement, const QList<SqlFragment>& before) {
    SQLite::Database db(run().path.toStdString(), SQLite::OPEN_READONLY);
    const auto prepared = [&db](const SqlFragment& s) {
        auto query = std::make_unique<SQLite::Statement>(db, s.sql.toStdString());
        for (int i = 0; i < s.args.size(); ++i) query->bind(i + 1, s.args[i].toString().toStdString());
        return query;
    };
    for (const SqlFragment& s : before) prepared(s)->exec();
    const auto query = prepared(statement);
    return query->executeStep() ? query->getColumn(0).getInt() : 0;
}

double seconds(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e9; }

// Answers the seconds its statements took: finding them (some ask the file which plan the
// data source would choose) is not the floor's work.
double runFloor(Floor& floor, const Report& report, Operation op, const ReportDateRange& range) {
    // A page change of the sales report with unchanged filters reads only the count and the rows.
    const bool rowsOnly = (op == Operation::page && std::string(report.name) == "sales") ||
                          ((op == Operation::search || op == Operation::partSearch) &&
                           std::string(report.name) == "stockMovement");
    const std::optional<QString> sortKey =
        op == Operation::costSort ? std::optional<QString>(QStringLiteral("cost")) : std::nullopt;
    const std::vector<SqlFragment> statements =
        report.statements(filtersFor(op, range), op == Operation::page ? 2 : 1, rowsOnly, sortKey);
    QElapsedTimer timer;
    timer.start();
    for (const SqlFragment& statement : statements) floor.run(statement);
    return seconds(timer);
}

// Each operation's median app and floor times (ms), by "<report>/<period>/<operation>".
std::map<std::string, std::pair<double, double>> medians;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void registerAll() {
    for (const Report& report : reportList()) {
        for (const Period& period : periods()) {
            for (const Operation op : {Operation::load, Operation::page, Operation::search, Operation::codeSearch,
                                       Operation::partSearch, Operation::costSort, Operation::searchFigures,
                                       Operation::partSearchFigures}) {
                // Sorting by cost is the profit report's own; figures after the page the stock movement's.
                if (op == Operation::costSort && std::string(report.name) != "profit") continue;
                if ((op == Operation::searchFigures || op == Operation::partSearchFigures) &&
                    std::string(report.name) != "stockMovement")
                    continue;
                const std::string base =
                    std::string(report.name) + "/" + period.name + "/" + operationName(op);
                auto holder = std::make_shared<std::function<void(Operation, ReportDateRange)>>();
                // App and floor take turns, each run right after the other's, so that both
                // find the processor's caches holding the other's pages: run back to back, the
                // second of two alike ran a quarter faster.
                benchmark::RegisterBenchmark(base.c_str(), [&report, &period, op, holder, base](benchmark::State& state) {
                    if (!*holder) *holder = report.holder(run().service);
                    const ReportDateRange range = period.range();
                    (*holder)(Operation::load, range);  // the period in place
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
                    const auto timeFloor = [&] { floor.push_back(runFloor(*run().floor, report, op, range)); };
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
                    medians[base] = {a, f};
                })
                    ->UseManualTime()
                    ->Iterations(1)
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }
}

// The first load of each report on a connection that has run nothing yet, beside the floor
// on a new connection of its own: the median of nine rounds, which of the two goes first
// alternating each round, so that neither always finds the file's pages already read. Both
// start with the freed memory handed back (malloc_trim), so each faults in its page cache
// and working memory as a new process does, instead of one of them reusing what the round
// before left.
void firstLoads() {
    constexpr int kRounds = 9;
    std::printf("\nfirst load on a new connection (ms, median of %d rounds)\n%-44s %10s %10s %7s\n", kRounds,
                "report/period", "app", "floor", "ratio");
    for (const Report& report : reportList()) {
        for (const Period& period : periods()) {
            const ReportDateRange range = period.range();
            std::vector<double> app;
            std::vector<double> floorMs;
            const auto timeApp = [&] {
                auto service = std::make_shared<DatabaseService>();
                QCoro::waitFor(service->openFile(run().path));
                auto holder = report.holder(service);
                malloc_trim(0);
                QElapsedTimer timer;
                timer.start();
                holder(Operation::load, range);
                app.push_back(seconds(timer) * 1000);
                holder = {};
                QCoro::waitFor(service->close());
            };
            // On a thread of its own, as the application's connection is: the main thread's
            // heap keeps the memory earlier rounds freed, which a first load would not find.
            const auto timeFloor = [&] {
                std::thread([&] {
                    Floor floor(run().path);
                    malloc_trim(0);
                    floorMs.push_back(runFloor(floor, report, Operation::load, range) * 1000);
                }).join();
            };
            for (int round = 0; round < kRounds; ++round) {
                if (round % 2 == 0) {
                    timeApp();
                    timeFloor();
                } else {
                    timeFloor();
                    timeApp();
                }
            }
            const double a = median(app);
            const double f = median(floorMs);
            std::printf("%-44s %10.1f %10.1f %7.2f\n", (std::string(report.name) + "/" + period.name).c_str(), a, f,
                        a / f);
        }
    }
    std::fflush(stdout);
}

void printRatios() {
    std::printf("\nmedians (ms), app and floor alternating\n%-52s %10s %10s %7s\n", "report/period/operation", "app", "floor",
                "ratio");
    for (const auto& [name, figures] : medians)
        std::printf("%-52s %10.1f %10.1f %7.2f\n", name.c_str(), figures.first, figures.second,
                    figures.first / figures.second);
}

}  // namespace

int main(int argc, char** argv) {
    takeSystemTimeZoneOnce();  // as the application starts
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    try {
        run().path = BenchFloor::historyDatabase("AMBREL_REPORTS_BENCH_DB", QStringLiteral("ambrel_reports_bench"),
                                                 kProducts);
        firstLoads();
        run().service = std::make_shared<DatabaseService>();
        QCoro::waitFor(run().service->openFile(run().path));
        run().floor = std::make_unique<Floor>(run().path);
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
