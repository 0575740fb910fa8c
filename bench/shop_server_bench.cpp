// The sync with a shop server, on a PostgreSQL of the bench's own (initdb and pg_ctl in a
// temporary folder, as the tests start theirs):
// - Push: a till's 2,000 waiting events sent as the sync sends them (read from the till's
//   file, one statement per batch of 500, marked sent), beside its floor: the same rows
//   inserted into the events table with plain libpq, one statement each, in one transaction.
// - BackAfterOffline: a till back after a day offline with 2,000 sales: sent, then fetched and
//   applied by another till.
// - SaleSeenByOtherTill: both tills online; the time from a sale's event on one till until the
//   other applied it (the write's own notice nudges the sync, as the application wires it; the
//   other till hears the server's notice). Median and 95th percentile.
// - BackAfterOutage: both tills' syncs running as shipped; the server stops at once (as at a
//   power cut), one till sells 2,000 times, the server starts: the time from its start until
//   the other till applied them, and each till's failed tries around the start.
// - JoinDemoShop: the demo shop's till (100,000 products, 1,000,000 sale lines, written before
//   tills had events) seeds an empty server with its rows, then a new, empty till joins: every
//   event pulled and applied, the time it took and the join's peak memory printed (the seeding
//   till closed first). The file: AMBREL_SHOP_JOIN_BENCH_DB, else demo_100000.db in
//   AMBREL_BENCH_DATA; a copy is used. AMBREL_SHOP_JOIN_ROUNDS compares ways of joining after
//   one seeding.
// - ApplyOntoLongHistory: 2,000 sales of another till applied by a till holding 100,000 own
//   events, beside the same onto a till holding none.
#include "bench_floor.h"
#include "core/sync/write_notice.h"
#include "features/shop_server/data/server/server_schema.h"
#include "features/shop_server/data/sync/sync_engine.h"
#include "features/shop_server/data/sync/sync_service.h"
#include "shop_fixture.h"
#include "support/postgres_test_server.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <sqlite3.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using shop_fixture::Shop;
using shop_fixture::Till;
using shop_server::SyncEngine;

constexpr int kEvents = 2000;

// "p12" and the like; appended rather than added, which GCC 12 warns of wrongly at -O3.
std::string numbered(const char* prefix, long long number) {
    std::string text(prefix);
    text += std::to_string(number);
    return text;
}

Shop& shop() {
    static Shop instance;
    return instance;
}

void emptyServer() {
    shop().text("TRUNCATE ambrel.stock_movements, ambrel.entity_states, ambrel.product_stock, ambrel.till_numbers, "
                "ambrel.events, ambrel.tills CASCADE");
}

// Closed before main returns: closing a till waits in an event loop, which needs the application.
std::unique_ptr<Till>& waitingTillHolder() {
    static std::unique_ptr<Till> till;
    return till;
}

Till& waitingTill() {
    std::unique_ptr<Till>& till = waitingTillHolder();
    if (!till) {
        till = std::make_unique<Till>("till-a", "T1");
        for (int i = 0; i < kEvents; ++i) till->move(numbered("p", i % 500), "-1");
    }
    return *till;
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// 0: the sync's push; 1: its floor; 2: the server's part of the push alone, the batches' JSON
// made before the clock starts.
void BM_Push(benchmark::State& state) {
    const bool floor = state.range(0) == 1;
    const bool serverOnly = state.range(0) == 2;
    Till& till = waitingTill();
    struct Row {
        std::string tillSeq, eventId, kind, payload, localTime;
    };
    std::vector<Row> rows;
    till.runner()([&rows](SQLite::Database& db) {
        SQLite::Statement read(db, "SELECT till_seq, event_id, kind, payload, local_time FROM outbox_events");
        while (read.executeStep())
            rows.push_back({read.getColumn(0).getString(), read.getColumn(1).getString(), read.getColumn(2).getString(),
                            read.getColumn(3).getString(), read.getColumn(4).getString()});
    });
    auto address = shop().tillAddress();
    address.user = PostgresTestServer::kAdminUser;
    address.password = PostgresTestServer::kAdminPassword;
    auto admin = shop_server::PgConnection::open(address);
    auto server = shop().connect();
    std::vector<std::string> batches;
    for (size_t first = 0; first < rows.size(); first += 500) {
        nlohmann::json batch = nlohmann::json::array();
        for (size_t i = first; i < std::min(rows.size(), first + 500); ++i)
            batch.push_back({{"till_seq", std::stoll(rows[i].tillSeq)},
                             {"event_id", rows[i].eventId},
                             {"till_id", "till-a"},
                             {"kind", rows[i].kind},
                             {"payload", rows[i].payload},
                             {"local_time", rows[i].localTime}});
        batches.push_back(batch.dump());
    }
    for (auto _ : state) {
        emptyServer();
        till.runner()([](SQLite::Database& db) { db.exec("UPDATE outbox_events SET server_seq = NULL"); });
        if (serverOnly) shop_fixture::registerTill(shop(), "till-a", "T1");
        const auto start = Clock::now();
        if (serverOnly) {
            for (const std::string& batch : batches)
                server->exec("SELECT pushed_event_id, pushed_server_seq FROM ambrel.push_events($1, $2, $3::JSONB)",
                             {"till-a", shop_fixture::tillSecret("till-a"), batch});
        } else if (floor) {
            admin->exec("INSERT INTO ambrel.tills (till_id, till_code) VALUES ('till-a', 'T1')");
            admin->execScript("BEGIN");
            for (const Row& row : rows)
                admin->exec("INSERT INTO ambrel.events (event_id, till_id, till_seq, kind, payload, local_time) "
                            "VALUES ($1, 'till-a', $2::BIGINT, $3, $4, $5)",
                            {row.eventId, row.tillSeq, row.kind, row.payload, row.localTime});
            admin->execScript("COMMIT");
        } else {
            SyncEngine engine(till.runner(), nullptr);
            if (engine.push(*server) != kEvents) state.SkipWithError("not all pushed");
        }
        state.SetIterationTime(seconds(Clock::now() - start));
    }
    state.SetLabel(floor        ? "floor: plain inserts, one transaction"
                   : serverOnly ? "the server's part: push_events on ready batches of 500"
                                : "app: push in batches of 500");
}

void BM_BackAfterOffline(benchmark::State& state) {
    Till& till = waitingTill();
    auto server = shop().connect();
    for (auto _ : state) {
        emptyServer();
        till.runner()([](SQLite::Database& db) { db.exec("UPDATE outbox_events SET server_seq = NULL"); });
        Till other("till-b", "T2");
        const auto start = Clock::now();
        SyncEngine back(till.runner(), nullptr);
        back.syncOnce(*server);
        SyncEngine pulling(other.runner(), other.applier());
        pulling.syncOnce(*server);
        state.SetIterationTime(seconds(Clock::now() - start));
        if (other.scalar("SELECT count(*) FROM applied_events") != kEvents) state.SkipWithError("not all applied");
    }
}

void BM_SaleSeenByOtherTill(benchmark::State& state) {
    emptyServer();
    Till a("till-c", "T3");
    Till b("till-d", "T4");
    shop_server::SyncService syncA(a.runner(), a.applier());
    shop_server::SyncService syncB(b.runner(), b.applier());
    till_sync::setOnEventsCommitted([&syncA] { syncA.nudge(); });
    syncA.start(shop().tillAddress());
    syncB.start(shop().tillAddress());
    while (syncA.status().state != shop_server::SyncStatus::State::online ||
           syncB.status().state != shop_server::SyncStatus::State::online)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    for (auto _ : state) {
        const long long before = b.scalar("SELECT count(*) FROM applied_events");
        const auto start = Clock::now();
        a.move("tea", "-1");
        while (b.scalar("SELECT count(*) FROM applied_events") == before)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        state.SetIterationTime(seconds(Clock::now() - start));
    }
    till_sync::setOnEventsCommitted({});
    syncA.stop();
    syncB.stop();
}

void BM_BackAfterOutage(benchmark::State& state) {
    for (auto _ : state) {
        emptyServer();
        Till a("till-e", "T5");
        Till b("till-f", "T6");
        shop_server::SyncService syncA(a.runner(), a.applier());
        shop_server::SyncService syncB(b.runner(), b.applier());
        // Each wait after a failed try, to show where the time after the server's start goes.
        std::mutex waitsGuard;
        std::vector<std::tuple<char, Clock::time_point, long long>> waits;
        const auto noting = [&waitsGuard, &waits](char name) {
            return [&waitsGuard, &waits, name](std::chrono::milliseconds wait) {
                const std::lock_guard lock(waitsGuard);
                waits.emplace_back(name, Clock::now(), wait.count());
            };
        };
        syncA.setOnRetryWait(noting('A'));
        syncB.setOnRetryWait(noting('B'));
        till_sync::setOnEventsCommitted([&syncA] { syncA.nudge(); });
        syncA.start(shop().tillAddress());
        syncB.start(shop().tillAddress());
        while (syncA.status().state != shop_server::SyncStatus::State::online ||
               syncB.status().state != shop_server::SyncStatus::State::online)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        shop().server.stop(true);
        for (int i = 0; i < kEvents; ++i) a.move(numbered("p", i % 500), "-1");
        // Long enough offline for the waits to reach their cap.
        std::this_thread::sleep_for(std::chrono::seconds(25));
        const auto starting = Clock::now();
        shop().server.start();
        const auto start = Clock::now();
        std::optional<double> sent;
        while (b.scalar("SELECT count(*) FROM applied_events") < kEvents) {
            if (!sent && syncA.status().waiting == 0) sent = seconds(Clock::now() - start);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        state.SetIterationTime(seconds(Clock::now() - start));
        if (sent) state.counters["sent_s"] = *sent;
        till_sync::setOnEventsCommitted({});
        syncA.stop();
        syncB.stop();
        std::fprintf(stderr, "the server started in %.2f s\n", seconds(start - starting));
        const std::lock_guard lock(waitsGuard);
        for (const auto& [name, at, wait] : waits)
            if (at >= starting - std::chrono::seconds(12))
                std::fprintf(stderr, "  till %c: a try failed at %+.2f s from the start's end; next in %lld ms\n", name,
                             seconds(at - start), wait);
    }
}

// Another till's 2,000 sales pulled and applied (one everyday pull, as a till online takes
// them) by a till whose outbox holds 100,000 own events already sent, beside the same pull by
// a till that made none: the check for a later change of this till to the same row must find
// its rows through an index, not read the history. The long history is one sale's event
// copied, each copy its own event, row and sale id (the rows of those sales are not made:
// what grows is the table the check reads). The two alternate, which goes first too; a new
// till each round, made untimed.
void BM_ApplyOntoLongHistory(benchmark::State& state) {
    constexpr long long kOwnEvents = 100000;
    Till& selling = waitingTill();
    auto server = shop().connect();
    emptyServer();
    selling.runner()([](SQLite::Database& db) { db.exec("UPDATE outbox_events SET server_seq = NULL"); });
    if (SyncEngine(selling.runner(), nullptr).push(*server) != kEvents) {
        state.SkipWithError("not all pushed");
        return;
    }
    const long long before = shop().scalar("SELECT min(server_seq) - 1 FROM ambrel.events");
    const auto pullOnto = [&](bool longHistory, int round) {
        Till till(numbered(longHistory ? "till-long-" : "till-new-", round), numbered("L", round));
        if (longHistory) {
            till.move("tea", "-1");
            till.runner()([](SQLite::Database& db) {
                SQLite::Statement copies(
                    db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1) "
                        "INSERT INTO outbox_events (till_seq, event_id, till_id, kind, payload, local_time) "
                        "SELECT o.till_seq + n.i, o.event_id || '-' || n.i, o.till_id, o.kind, "
                        "json_set(o.payload, '$.uid', json_extract(o.payload, '$.uid') || '-' || n.i, "
                        "'$.state.sale.id', json_extract(o.payload, '$.state.sale.id') || '-' || n.i), o.local_time "
                        "FROM outbox_events o, n");
                copies.bind(1, static_cast<int64_t>(kOwnEvents - 1));
                copies.exec();
                db.exec("UPDATE outbox_events SET server_seq = till_seq");
            });
            if (till.scalar("SELECT count(DISTINCT json_extract(payload, '$.state.sale.id')) FROM outbox_events") !=
                kOwnEvents)
                throw std::runtime_error("the long history was not made");
        }
        till.runner()([before](SQLite::Database& db) {
            SyncEngine::ensureLocalTables(db);
            db.exec("UPDATE sync_state SET last_pulled_server_seq = " + std::to_string(before));
        });
        SyncEngine pulling(till.runner(), till.applier());
        const auto start = Clock::now();
        const int pulled = pulling.pull(*server);
        const double ms = seconds(Clock::now() - start) * 1000.0;
        if (pulled != kEvents || till.scalar("SELECT count(*) FROM applied_events") != kEvents)
            throw std::runtime_error("not every sale was applied");
        return ms;
    };
    std::vector<double> empty;
    std::vector<double> long_;
    for (auto _ : state) {
        try {
            const int rounds = 6;
            for (int round = 0; round < rounds; ++round) {
                const bool longFirst = round % 2 == 1;
                const double first = pullOnto(longFirst, round);
                const double second = pullOnto(!longFirst, round);
                (longFirst ? long_ : empty).push_back(first);
                (longFirst ? empty : long_).push_back(second);
            }
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            return;
        }
        const auto median = [](std::vector<double> values) {
            std::sort(values.begin(), values.end());
            const size_t n = values.size();
            return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
        };
        state.SetIterationTime(median(long_) / 1000.0);
        state.counters["long_ms"] = median(long_);
        state.counters["empty_ms"] = median(empty);
        state.counters["ratio"] = median(long_) / median(empty);
    }
    state.SetLabel("2,000 sales applied onto 100,000 own events, beside onto none (medians of 6)");
}

double percentile95(const std::vector<double>& values) {
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    const size_t at = static_cast<size_t>(0.95 * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted.empty() ? 0.0 : sorted[std::min(at, sorted.size() - 1)];
}

// What the process holds resident now (VmRSS).
double residentMiB() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return -1;
    char line[256];
    double kib = -1;
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmRSS:", 6) == 0) kib = std::strtod(line + 6, nullptr);
    std::fclose(status);
    return kib / 1024.0;
}

// Sets the process's peak resident memory (VmHWM) back to what it holds now; false where the
// kernel does not allow it.
bool resetOwnPeak() {
    std::FILE* refs = std::fopen("/proc/self/clear_refs", "w");
    if (!refs) return false;
    const bool written = std::fputs("5", refs) >= 0;
    return std::fclose(refs) == 0 && written;
}

// How a join takes the shop: events fetched a part, and the most page cache, in MiB.
struct JoinRound {
    int part = SyncEngine::Options{}.pullBatch;
    int cacheMiB = SyncEngine::Options{}.pullCacheMiB;
};

// One join each after one seeding: AMBREL_SHOP_JOIN_ROUNDS="2000:512,20000:512,2000:256"
// (part:cache); without it, the application's.
std::vector<JoinRound> joinRounds() {
    std::vector<JoinRound> rounds;
    for (const QString& round : qEnvironmentVariable("AMBREL_SHOP_JOIN_ROUNDS").split(u',', Qt::SkipEmptyParts)) {
        const QStringList parts = round.split(u':');
        JoinRound read;
        read.part = parts.value(0).trimmed().toInt();
        read.cacheMiB = parts.size() > 1 ? parts.value(1).trimmed().toInt() : read.cacheMiB;
        if (read.part > 0 && read.cacheMiB > 0) rounds.push_back(read);
    }
    if (rounds.empty()) rounds.emplace_back();
    return rounds;
}

// What the joining till's connection did since the last call: pages written to the file and
// of those written before their commit (the cache too small for the transaction), and the
// cache it holds now.
struct PageTraffic {
    long long written = 0;
    long long spilled = 0;
    double cacheMiB = 0;
};

PageTraffic pageTraffic(Till& till) {
    PageTraffic traffic;
    till.runner()([&traffic](SQLite::Database& db) {
        int current = 0;
        int highest = 0;
        sqlite3_db_status(db.getHandle(), SQLITE_DBSTATUS_CACHE_WRITE, &current, &highest, 1);
        traffic.written = current;
        sqlite3_db_status(db.getHandle(), SQLITE_DBSTATUS_CACHE_SPILL, &current, &highest, 1);
        traffic.spilled = current;
        sqlite3_db_status(db.getHandle(), SQLITE_DBSTATUS_CACHE_USED, &current, &highest, 0);
        traffic.cacheMiB = current / 1048576.0;
    });
    return traffic;
}

// A new, empty till joins the seeded server as `how` says; answers the join's seconds.
double joinOnce(benchmark::State& state, shop_server::PgConnection& server, long long events, const JoinRound& how,
                int round, const std::string& suffix) {
#ifdef __GLIBC__
    malloc_trim(0);  // what an earlier round left with the allocator is not this one's peak
#endif
    const bool peakReset = resetOwnPeak();
    const double residentBefore = residentMiB();
    std::fprintf(stderr, "joining in parts of %d events, a page cache of at most %d MiB (resident before: %.0f MiB)\n",
                 how.part, how.cacheMiB, residentBefore);
    Till joining(numbered("till-join-", round), numbered("J", round + 1), Till::Start::ownRows);
    SyncEngine::Options options;
    options.pullBatch = how.part;
    options.pullCacheMiB = how.cacheMiB;
    SyncEngine pulling(joining.runner(), joining.applier(), options);
    long long shown = 0;
    long long written = 0;
    long long spilled = 0;
    const auto joinStart = Clock::now();
    pulling.pullProgress = [&](long long applied, long long total) {
        const PageTraffic traffic = pageTraffic(joining);
        written += traffic.written;
        spilled += traffic.spilled;
        if (applied - shown < total / 10 && applied < total) return;
        shown = applied;
        // The peak so far tells a batch's memory from the rebuild's, which comes before the
        // last step is shown.
        std::fprintf(stderr,
                     "  joined %lld of %lld events after %.1f s (peak %.0f MiB, resident %.0f MiB, SQLite %.0f MiB, "
                     "cache %.0f MiB; pages written %lld, before their commit %lld)\n",
                     applied, total, seconds(Clock::now() - joinStart), BenchFloor::ownPeakMiB(), residentMiB(),
                     static_cast<double>(sqlite3_memory_used()) / 1048576.0, traffic.cacheMiB, written, spilled);
        written = 0;
        spilled = 0;
    };
    pulling.syncOnce(server);
    const double joinSeconds = seconds(Clock::now() - joinStart);
    const long long applied = joining.scalar("SELECT count(*) FROM applied_events");
    if (applied != events) state.SkipWithError("not every event was applied");
    state.counters["sale_lines" + suffix] = static_cast<double>(joining.scalar("SELECT count(*) FROM sale_items"));
    state.counters["join_s" + suffix] = joinSeconds;
    const double peak = BenchFloor::ownPeakMiB();
    state.counters[(peakReset ? "join_peak_MiB" : "peak_MiB") + suffix] = peak;
    std::fprintf(stderr, "joined in %.1f s; %s: %.1f MiB; resident after it: %.1f MiB\n", joinSeconds,
                 peakReset ? "peak memory of the join" : "peak memory of the process", peak, residentMiB());
    return joinSeconds;
}

void BM_JoinDemoShop(benchmark::State& state) {
    QString source = qEnvironmentVariable("AMBREL_SHOP_JOIN_BENCH_DB");
    if (source.isEmpty() && !qEnvironmentVariableIsEmpty("AMBREL_BENCH_DATA"))
        source = QDir(qEnvironmentVariable("AMBREL_BENCH_DATA")).filePath(QStringLiteral("demo_100000.db"));
    if (source.isEmpty() || !QFileInfo::exists(source)) {
        state.SkipWithError("no demo shop: set AMBREL_BENCH_DATA or AMBREL_SHOP_JOIN_BENCH_DB");
        return;
    }
    auto server = shop().connect();
    for (auto _ : state) {
        emptyServer();
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("till.db"));
        std::filesystem::copy_file(source.toStdString(), path.toStdString());
        const auto opening = Clock::now();
        auto first = std::make_unique<Till>("till-seed", "T1", path, Till::Start::ownRows);
        const auto seeding = Clock::now();
        SyncEngine(first->runner(), nullptr).push(*server);
        const auto seeded = Clock::now();
        const long long events = shop().scalar("SELECT count(*) FROM ambrel.events");
        std::fprintf(stderr, "opened (schema brought up to date) in %.1f s; seeded %lld events in %.1f s\n",
                     seconds(seeding - opening), events, seconds(seeded - seeding));
        const double peakBefore = BenchFloor::ownPeakMiB();
        // The joining till is another machine's program: the seeding till closes, and the
        // peak counts from here (the kernel's high-water mark of this process set back).
        first.reset();
        state.counters["events"] = static_cast<double>(events);
        state.counters["open_s"] = seconds(seeding - opening);
        state.counters["seed_s"] = seconds(seeded - seeding);
        state.counters["peak_MiB_before_join"] = peakBefore;
        const std::vector<JoinRound> rounds = joinRounds();
        for (size_t round = 0; round < rounds.size(); ++round) {
            const std::string suffix = rounds.size() > 1 ? "_" + std::to_string(round + 1) : std::string();
            const double joinSeconds = joinOnce(state, *server, events, rounds[round], static_cast<int>(round), suffix);
            if (round == 0) state.SetIterationTime(joinSeconds);
        }
    }
}
}  // namespace

BENCHMARK(BM_Push)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackAfterOffline)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
// One sale a repetition, so that the median is the sales' median.
BENCHMARK(BM_SaleSeenByOtherTill)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(20)
    ->ComputeStatistics("p95", percentile95)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
// The server's restart is not timed: from its start until the other till has every sale.
BENCHMARK(BM_BackAfterOutage)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_ApplyOntoLongHistory)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Minutes: one join of the demo shop.
BENCHMARK(BM_JoinDemoShop)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    std::fprintf(stderr, "a spin of 100M steps takes %.1f ms on this processor\n", BenchFloor::spinMs());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    waitingTillHolder().reset();
    return 0;
}
