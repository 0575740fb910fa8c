// The sync with a shop server, on a PostgreSQL of the bench's own (initdb and pg_ctl in a
// temporary folder, as the tests start theirs):
// - Push: a till's 2,000 waiting events sent as the sync sends them (read from the till's
//   file, one statement per batch of 500, marked sent), beside its floor: the same rows
//   inserted into the events table with plain libpq, one statement each, in one transaction.
// - BackAfterOffline: a till back after a day offline with 2,000 sales: sent, then fetched and
//   applied by another till.
// - SaleSeenByOtherTill: both tills online; the time from a sale's event on one till until the
//   other applied it (the sale nudges the sync, the other till hears the server's notice).
#include "features/shop_server/data/server/server_schema.h"
#include "features/shop_server/data/sync/sync_engine.h"
#include "features/shop_server/data/sync/sync_service.h"
#include "shop_fixture.h"
#include "support/postgres_test_server.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using shop_fixture::Shop;
using shop_fixture::Till;
using shop_server::SyncEngine;

constexpr int kEvents = 2000;

Shop& shop() {
    static Shop instance;
    return instance;
}

void emptyServer() {
    shop().text("TRUNCATE ambrel.stock_movements, ambrel.entity_states, ambrel.product_stock, ambrel.till_numbers, "
                "ambrel.events, ambrel.tills CASCADE");
}

Till& waitingTill() {
    static const std::unique_ptr<Till> till = [] {
        auto t = std::make_unique<Till>("till-a", "T1");
        for (int i = 0; i < kEvents; ++i) t->move("p" + std::to_string(i % 500), "-1");
        return t;
    }();
    return *till;
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_Push(benchmark::State& state) {
    const bool floor = state.range(0) == 1;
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
    for (auto _ : state) {
        emptyServer();
        till.runner()([](SQLite::Database& db) { db.exec("UPDATE outbox_events SET server_seq = NULL"); });
        const auto start = Clock::now();
        if (floor) {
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
    state.SetLabel(floor ? "floor: plain inserts, one transaction" : "app: push in batches of 500");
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
    syncA.start(shop().tillAddress());
    syncB.start(shop().tillAddress());
    while (syncA.status().state != shop_server::SyncStatus::State::online ||
           syncB.status().state != shop_server::SyncStatus::State::online)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    for (auto _ : state) {
        const long long before = b.scalar("SELECT count(*) FROM applied_events");
        const auto start = Clock::now();
        a.move("tea", "-1");
        syncA.nudge();
        while (b.scalar("SELECT count(*) FROM applied_events") == before)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        state.SetIterationTime(seconds(Clock::now() - start));
    }
    syncA.stop();
    syncB.stop();
}

}  // namespace

BENCHMARK(BM_Push)->Arg(0)->Arg(1)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackAfterOffline)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
// One sale a repetition, so that the median is the sales' median.
BENCHMARK(BM_SaleSeenByOtherTill)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(20)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
