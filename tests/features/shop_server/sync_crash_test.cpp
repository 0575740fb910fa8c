#include "features/shop_server/data/sync/sync_engine.h"
#include "shop_fixture.h"
#include "support/test_env.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <thread>

using shop_fixture::Shop;
using shop_fixture::Till;
using shop_server::ServerError;
using shop_server::SyncEngine;

namespace {

// Small batches, so a kill or a crash lands between batches as well as inside one.
constexpr SyncEngine::Options kSmallBatches{2, 2, 2};

const char* const kTillFile = "AMBREL_TEST_TILL_FILE";

// Every event made is on the server once, each with its movements, and the tills converged.
void expectEveryTillEqualsTheServer(Shop& shop, std::initializer_list<Till*> tills) {
    long long made = 0;
    for (Till* till : tills) made += till->scalar("SELECT count(*) FROM outbox_events");
    EXPECT_EQ(shop.scalar("SELECT count(DISTINCT event_id) FROM ambrel.stock_movements"), made);
    shop_fixture::expectConverged(shop, tills, made);
}

void syncUntilDone(SyncEngine& engine, Shop& shop) {
    auto server = shop.connect();
    while (engine.syncOnce(*server).waiting > 0) {
    }
}

}  // namespace

// The till as a process of its own, for the kill test: it syncs its file with the server
// over and over until it is killed. Skipped when the test runs by itself.
TEST(SyncTillProcess, Run) {
    const QString path = qEnvironmentVariable(kTillFile);
    if (path.isEmpty()) GTEST_SKIP() << "runs as a till process of SyncCrash.ATillKilledDuringAPushOrAPull";
    Till till("till-a", "T1", path);
    SyncEngine engine(till.runner(), till.applier(), kSmallBatches);
    auto server = shop_fixture::tillProcessServer();
    for (;;) engine.syncOnce(*server);
}

// kill -9 of a till while it pushes (after the server took part of what it sends) and while
// it pulls (after it applied part of what it fetched), 50 times each: after it syncs once
// more, nothing is lost or doubled and both tills equal the server.
TEST(SyncCrash, ATillKilledDuringAPushOrAPull) {
    Shop shop;
    Till a("till-a", "T1");
    Till b("till-b", "T2");
    auto tillB = SyncEngine(b.runner(), b.applier(), kSmallBatches);
    auto server = shop.connect();
    for (int round = 0; round < 100; ++round) {
        const bool duringPush = round % 2 == 0;
        const long long before = duringPush ? shop.scalar("SELECT count(*) FROM ambrel.events")
                                            : a.scalar("SELECT count(*) FROM applied_events");
        for (int i = 0; i < 5; ++i) (duringPush ? a : b).move("p" + std::to_string(i % 3), "-1");
        if (!duringPush) tillB.push(*server);

        QProcess till;
        shop_fixture::startTillProcess(till, shop, kTillFile, a.path(), "SyncTillProcess.Run");
        ASSERT_TRUE(till.waitForStarted());
        // Killed as soon as the first batch is through, with more to come.
        ASSERT_TRUE(TestEnv::waitUntil([&] {
            return (duringPush ? shop.scalar("SELECT count(*) FROM ambrel.events")
                               : a.scalar("SELECT count(*) FROM applied_events")) > before ||
                   till.state() == QProcess::NotRunning;
        }));
        ::kill(static_cast<pid_t>(till.processId()), SIGKILL);
        till.waitForFinished(-1);
        ASSERT_EQ(till.exitStatus(), QProcess::CrashExit) << "the till stopped by itself in round " << round;
    }
    auto tillA = SyncEngine(a.runner(), a.applier(), kSmallBatches);
    syncUntilDone(tillA, shop);
    syncUntilDone(tillB, shop);
    tillA.syncOnce(*shop.connect());
    expectEveryTillEqualsTheServer(shop, {&a, &b});
}

// The server stopped at once (as by a power cut) while a till pushes, 50 times: a batch is on
// the server whole or not at all, and once the server is back the till sends the rest once.
TEST(SyncCrash, TheServerStoppedAtOnceDuringACommit) {
    Shop shop;
    Till a("till-a", "T1");
    Till b("till-b", "T2");
    for (int round = 0; round < 50; ++round) {
        const long long before = shop.scalar("SELECT count(*) FROM ambrel.events");
        for (int i = 0; i < 6; ++i) a.move("p" + std::to_string(i % 2), "-1");
        std::atomic<bool> done{false};
        std::thread pushing([&] {
            auto engine = SyncEngine(a.runner(), a.applier(), kSmallBatches);
            try {
                auto server = shop.connect();
                while (engine.syncOnce(*server).waiting > 0) {
                }
            } catch (const ServerError&) {
            }
            done = true;
        });
        // Stopped once the first batch is in and before the till is through with the rest.
        TestEnv::waitUntil([&] { return done || shop.scalar("SELECT count(*) FROM ambrel.events") > before; });
        shop.server.stop(true);
        pushing.join();
        shop.server.start();
        // Every batch the server holds is whole: two events from each.
        EXPECT_EQ(shop.scalar("SELECT count(*) FROM ambrel.events") % 2, 0) << round;
    }
    auto tillA = SyncEngine(a.runner(), a.applier(), kSmallBatches);
    auto tillB = SyncEngine(b.runner(), b.applier(), kSmallBatches);
    syncUntilDone(tillA, shop);
    syncUntilDone(tillB, shop);
    expectEveryTillEqualsTheServer(shop, {&a, &b});
}
