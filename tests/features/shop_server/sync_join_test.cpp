#include "core/database/database_service.h"
#include "core/database/kept_totals.h"
#include "features/shop_server/data/sync/sync_engine.h"
#include "shop_fixture.h"
#include "support/test_env.h"

#include <SQLiteCpp/Database.h>

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

using shop_fixture::expectConverged;
using shop_fixture::Shop;
using shop_fixture::Till;
using shop_server::ServerError;
using shop_server::SyncEngine;

namespace {

// A join takes two events a batch, so that it runs over many batches.
constexpr SyncEngine::Options kJoinInPairs{500, 2, 2};
constexpr int kSales = 12;

const char* const kJoiningFile = "AMBREL_TEST_JOINING_FILE";

// The kept totals' state as a page would find it.
struct Totals {
    bool aside = false;
    bool usable = false;
    bool current = false;
};

Totals totalsOf(Till& till) {
    auto read = till.service().run([service = &till.service()](SQLite::Database& db) {
        return Totals{KeptTotals::isAside(db), service->keptTotalsUsable(), KeptTotals::current(db)};
    });
    return TestEnv::wait(read);
}

// A shop whose first till sold kSales times, every sale on the server.
void sell(Shop& shop, Till& till) {
    for (int i = 0; i < kSales; ++i) till.move("p" + std::to_string(i % 4), "-1");
    SyncEngine(till.runner(), till.applier()).syncOnce(*shop.connect());
}

long long appliedIn(const QString& path) {
    try {
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
        db.setBusyTimeout(1000);
        return db.execAndGet("SELECT count(*) FROM applied_events").getInt64();
    } catch (const std::exception&) {
        return 0;  // not made yet
    }
}

}  // namespace

// A new till's join of several batches does not keep the totals line by line: pages read the
// rows meanwhile, a sale made on the till during the join is kept, and the totals are rebuilt
// once before the bar reaches its end.
TEST(SyncJoin, ANewTillsJoinRebuildsItsTotalsOnceBeforeTheBarEnds) {
    Shop shop;
    Till a("till-a", "T1");
    sell(shop, a);
    Till b("till-b", "T2");
    SyncEngine join(b.runner(), b.applier(), kJoinInPairs);
    std::vector<Totals> seen;
    join.pullProgress = [&](long long applied, long long) {
        seen.push_back(totalsOf(b));
        if (applied == 4) b.move("p1", "-2");
    };
    EXPECT_EQ(join.pull(*shop.connect()), kSales);
    ASSERT_EQ(seen.size(), static_cast<size_t>(kSales / 2));
    for (size_t i = 0; i + 1 < seen.size(); ++i) {
        EXPECT_TRUE(seen[i].aside) << i;
        EXPECT_FALSE(seen[i].usable) << i;
    }
    EXPECT_FALSE(seen.back().aside);
    EXPECT_TRUE(seen.back().usable);
    EXPECT_TRUE(seen.back().current);
    EXPECT_EQ(b.scalar("SELECT count(*) FROM sales"), kSales + 1);
    SyncEngine(b.runner(), b.applier()).syncOnce(*shop.connect());
    SyncEngine(a.runner(), a.applier()).syncOnce(*shop.connect());
    expectConverged(shop, {&a, &b}, kSales + 1);

    // A till that already sold keeps its totals through a pull of any size.
    Till c("till-c", "T3");
    c.move("p2", "-1");
    SyncEngine pulling(c.runner(), c.applier(), kJoinInPairs);
    std::vector<Totals> kept;
    pulling.pullProgress = [&](long long, long long) { kept.push_back(totalsOf(c)); };
    pulling.syncOnce(*shop.connect());
    ASSERT_FALSE(kept.empty());
    for (const Totals& totals : kept) EXPECT_TRUE(totals.usable && !totals.aside);
}

// The server lost in the middle of a join: the totals stay aside, the next pass goes on as a
// join and rebuilds them at its end.
TEST(SyncJoin, AJoinTheServerCutsOffGoesOnAtTheNextPass) {
    Shop shop;
    Till a("till-a", "T1");
    sell(shop, a);
    Till b("till-b", "T2");
    {
        SyncEngine join(b.runner(), b.applier(), kJoinInPairs);
        join.pullProgress = [&](long long applied, long long) {
            if (applied == 4) shop.server.stop(true);
        };
        auto server = shop.connect();
        EXPECT_THROW(join.pull(*server), ServerError);
    }
    const Totals cut = totalsOf(b);
    EXPECT_TRUE(cut.aside);
    EXPECT_FALSE(cut.usable);
    EXPECT_LT(b.scalar("SELECT count(*) FROM applied_events"), kSales);

    shop.server.start();
    SyncEngine again(b.runner(), b.applier(), kJoinInPairs);
    std::vector<Totals> seen;
    again.pullProgress = [&](long long, long long) { seen.push_back(totalsOf(b)); };
    again.syncOnce(*shop.connect());
    ASSERT_GE(seen.size(), 2u);
    EXPECT_TRUE(seen.front().aside);
    EXPECT_TRUE(seen.back().usable && seen.back().current);
    expectConverged(shop, {&a, &b}, kSales);
}

// A till that leaves the shop while its join waits for the server: the stop that finds the
// join's statement failing ends the join there, and the totals are kept again at once.
TEST(SyncJoin, LeavingAJoinTheServerCutOffKeepsTheTotalsAgain) {
    Shop shop;
    Till a("till-a", "T1");
    sell(shop, a);
    Till b("till-b", "T2");
    auto server = shop.connect();
    SyncEngine join(b.runner(), b.applier(), kJoinInPairs);
    join.pullProgress = [&](long long applied, long long) {
        if (applied == 4) shop.server.stop(true);
    };
    EXPECT_THROW(join.pull(*server), ServerError);
    ASSERT_TRUE(totalsOf(b).aside);

    join.pullProgress = nullptr;
    join.stopRequested = [] { return true; };
    EXPECT_THROW(join.pull(*server), ServerError);
    const Totals left = totalsOf(b);
    EXPECT_FALSE(left.aside);
    EXPECT_TRUE(left.usable && left.current);
}

// A join fetches its events in parts smaller than its transactions: each transaction takes
// whole parts up to its size, and a server lost between two parts of one transaction leaves
// none of it applied; the next pass goes on from the last whole transaction.
TEST(SyncJoin, AJoinAppliesWholeTransactionsOfSeveralParts) {
    // Parts of 3 events, transactions of at most 7: two parts, 6 events, a transaction.
    constexpr SyncEngine::Options kParts{500, 3, 7};
    constexpr int kMany = 20;
    Shop shop;
    Till a("till-a", "T1");
    for (int i = 0; i < kMany; ++i) a.move("p" + std::to_string(i % 4), "-1");
    SyncEngine(a.runner(), a.applier()).syncOnce(*shop.connect());
    const long long onServer = shop.scalar("SELECT count(*) FROM ambrel.events");
    ASSERT_GE(onServer, kMany);

    Till b("till-b", "T2");
    std::vector<long long> committed;
    {
        SyncEngine join(b.runner(), b.applier(), kParts);
        join.pullProgress = [&](long long applied, long long) {
            committed.push_back(b.scalar("SELECT count(*) FROM applied_events"));
            if (applied == 12) shop.server.stop(true);
        };
        auto server = shop.connect();
        EXPECT_THROW(join.pull(*server), ServerError);
    }
    EXPECT_EQ(committed, (std::vector<long long>{6, 12}));
    EXPECT_EQ(b.scalar("SELECT count(*) FROM applied_events"), 12);
    EXPECT_TRUE(totalsOf(b).aside);

    shop.server.start();
    SyncEngine again(b.runner(), b.applier(), kParts);
    committed.clear();
    again.pullProgress = [&](long long, long long) {
        committed.push_back(b.scalar("SELECT count(*) FROM applied_events"));
    };
    again.syncOnce(*shop.connect());
    ASSERT_FALSE(committed.empty());
    for (size_t i = 0; i < committed.size(); ++i)
        EXPECT_EQ(committed[i], std::min<long long>(12 + 6 * static_cast<long long>(i + 1), onServer)) << i;
    EXPECT_EQ(committed.back(), onServer);
    const Totals end = totalsOf(b);
    EXPECT_TRUE(end.usable && end.current && !end.aside);
    expectConverged(shop, {&a, &b}, kMany);
}

// The joining till as a process of its own, for the kill test: it syncs its file over and
// over until it is killed. Skipped when the test runs by itself.
TEST(SyncJoinProcess, Run) {
    const QString path = qEnvironmentVariable(kJoiningFile);
    if (path.isEmpty()) GTEST_SKIP() << "runs as a till process of SyncJoin.ATillKilledAnywhereInItsJoin...";
    Till till("till-b", "T2", path);
    SyncEngine engine(till.runner(), till.applier(), kJoinInPairs);
    auto server = shop_fixture::tillProcessServer();
    for (;;) engine.syncOnce(*server);
}

// kill -9 of a joining till after each of its batches (and before the first): its next
// start rebuilds the totals it set aside, and its next sync finishes the join.
TEST(SyncJoin, ATillKilledAnywhereInItsJoinIsMadeWholeAtItsNextStart) {
    Shop shop;
    Till a("till-a", "T1");
    sell(shop, a);
    for (int killedAfter = 0; killedAfter <= kSales; killedAfter += 2) {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("till.db"));
        QProcess till;
        shop_fixture::startTillProcess(till, shop, kJoiningFile, path, "SyncJoinProcess.Run");
        ASSERT_TRUE(till.waitForStarted());
        ASSERT_TRUE(
            TestEnv::waitUntil([&] { return appliedIn(path) >= killedAfter || till.state() == QProcess::NotRunning; }));
        ::kill(static_cast<pid_t>(till.processId()), SIGKILL);
        till.waitForFinished(-1);
        ASSERT_EQ(till.exitStatus(), QProcess::CrashExit) << "the till stopped by itself after " << killedAfter;

        Till b("till-b", "T2", path);
        const Totals started = totalsOf(b);
        EXPECT_TRUE(started.usable && started.current && !started.aside) << killedAfter;
        SyncEngine(b.runner(), b.applier(), kJoinInPairs).syncOnce(*shop.connect());
        expectConverged(shop, {&a, &b}, kSales);
    }
}
