#include "features/shop_server/data/sync/sync_service.h"
#include "core/state/other_tills_writes.h"
#include "core/sync/write_notice.h"
#include "shop_fixture.h"
#include "support/test_env.h"

#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <vector>

using shop_fixture::Shop;
using shop_fixture::Till;
using shop_server::RetryPlan;
using shop_server::ServerErrorKind;
using shop_server::SyncService;
using shop_server::SyncStatus;

namespace {

// Short waits so a test sees several tries; what it checks is waited for, never slept.
std::unique_ptr<SyncService> serviceOf(Till& till) {
    auto service = std::make_unique<SyncService>(till.runner(), till.applier());
    service->setTiming({std::chrono::milliseconds(100), std::chrono::milliseconds(20), std::chrono::milliseconds(200)});
    return service;
}

bool reaches(SyncService& service, SyncStatus::State state) {
    return TestEnv::waitUntil([&] { return service.status().state == state; });
}

// The application's wiring of every write's notice to the sync, for one test.
class WritesNudge {
public:
    explicit WritesNudge(SyncService& service) {
        till_sync::setOnEventsCommitted([&service] { service.nudge(); });
    }
    ~WritesNudge() { till_sync::setOnEventsCommitted({}); }
    WritesNudge(const WritesNudge&) = delete;
    WritesNudge& operator=(const WritesNudge&) = delete;
};

// The waits the service planned after failures, as it reported them from its thread.
class RetryWaits {
public:
    explicit RetryWaits(SyncService& service) {
        service.setOnRetryWait([this](std::chrono::milliseconds wait) {
            std::lock_guard lock(mutex_);
            waits_.push_back(wait.count());
        });
    }
    std::vector<long long> all() const {
        std::lock_guard lock(mutex_);
        return waits_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        waits_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<long long> waits_;
};

}  // namespace

// Two tills online: what one sells reaches the other by itself, and each shows it is online
// with nothing waiting.
TEST(SyncService, OnlineTillsReceiveEachOthersSalesWithoutBeingAsked) {
    Shop shop;
    Till a("till-a", "T1");
    Till b("till-b", "T2");
    auto syncA = serviceOf(a);
    auto syncB = serviceOf(b);
    // Long polls: only the server's notice can bring B the sale in time.
    syncB->setTiming({std::chrono::milliseconds(60000), std::chrono::milliseconds(20), std::chrono::milliseconds(200)});
    QSignalSpy changed(syncA.get(), &SyncService::statusChanged);
    syncA->start(shop.tillAddress());
    syncB->start(shop.tillAddress());
    ASSERT_TRUE(reaches(*syncA, SyncStatus::State::online));
    ASSERT_TRUE(reaches(*syncB, SyncStatus::State::online));
    EXPECT_TRUE(TestEnv::waitUntil([&] { return !changed.isEmpty(); }));

    // The window hears of what B applied: its counter reads the stock again.
    OtherTillsWrites::instance().setGathering(0);
    QSignalSpy arrived(&OtherTillsWrites::instance(), &OtherTillsWrites::arrived);
    a.move("tea", "-2");
    syncA->nudge();
    EXPECT_TRUE(TestEnv::waitUntil([&] { return b.scalar("SELECT count(*) FROM applied_events") == 1; }));
    EXPECT_EQ(b.text("SELECT CAST(current_stock AS INTEGER) FROM products WHERE id = 'tea'"), "-2");
    EXPECT_TRUE(TestEnv::waitUntil([&] { return !arrived.isEmpty(); }));
    EXPECT_EQ(b.text("SELECT number FROM sales"), "T1-000001");
    EXPECT_TRUE(TestEnv::waitUntil([&] { return syncA->status().waiting == 0; }));
    const SyncStatus status = syncA->status();
    EXPECT_TRUE(status.lastSync.isValid());
    EXPECT_FALSE(status.problem.has_value());
    syncA->stop();
    EXPECT_EQ(syncA->status().state, SyncStatus::State::off);
    syncB->stop();
    shop_fixture::expectConverged(shop, {&a, &b}, 1);
}

// A wrong password and a server newer than the till are refusals the window names; a stopped
// server is offline, and once it is back the till catches up by itself.
TEST(SyncService, RefusalsAreNamedAndAnOfflineTillCatchesUpWhenTheServerReturns) {
    Shop shop;
    Till a("till-a", "T1");
    auto sync = serviceOf(a);

    auto wrong = shop.tillAddress();
    wrong.password = QStringLiteral("not-it");
    sync->start(wrong);
    ASSERT_TRUE(reaches(*sync, SyncStatus::State::refused));
    EXPECT_EQ(sync->status().problem, ServerErrorKind::refusedLogin);

    shop.text("UPDATE ambrel.schema_version SET version = version + 1");
    sync->start(shop.tillAddress());
    EXPECT_TRUE(TestEnv::waitUntil([&] { return sync->status().problem == ServerErrorKind::schemaNewer; }));
    EXPECT_EQ(sync->status().state, SyncStatus::State::refused);
    shop.text("UPDATE ambrel.schema_version SET version = version - 1");
    ASSERT_TRUE(reaches(*sync, SyncStatus::State::online));

    shop.server.stop(true);
    a.move("tea", "-1");
    a.move("tea", "-1");
    sync->nudge();
    ASSERT_TRUE(reaches(*sync, SyncStatus::State::offline));
    EXPECT_EQ(sync->status().problem, ServerErrorKind::unreachable);
    EXPECT_TRUE(TestEnv::waitUntil([&] { return sync->status().waiting == 2; }));

    shop.server.start();
    ASSERT_TRUE(reaches(*sync, SyncStatus::State::online));
    EXPECT_TRUE(TestEnv::waitUntil([&] { return sync->status().waiting == 0; }));
    EXPECT_EQ(shop.scalar("SELECT count(*) FROM ambrel.events"), 2);
    sync->stop();
    shop_fixture::expectConverged(shop, {&a}, 2);
}

// A server that takes the connection and never answers holds the sync's thread, not the
// window: stopping returns without waiting for the connection's time limit.
TEST(SyncService, StoppingCutsAConnectionAttemptShort) {
    Till a("till-a", "T1");
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    shop_server::ServerAddress address;
    address.host = QStringLiteral("127.0.0.1");
    address.port = silent.serverPort();
    address.database = QStringLiteral("shop");
    address.user = QStringLiteral("till");
    address.password = QStringLiteral("till-secret");
    address.connectTimeoutSeconds = 3600;
    auto sync = serviceOf(a);
    sync->start(address);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return silent.hasPendingConnections(); }));
    EXPECT_EQ(sync->status().state, SyncStatus::State::connecting);
    sync->stop();
    EXPECT_EQ(sync->status().state, SyncStatus::State::off);
}

// A push the server holds (here behind another push's lock) holds the sync's thread only:
// stopping returns at once, and the till's events stay unsent.
TEST(SyncService, StoppingCutsAStatementTheServerHoldsShort) {
    Shop shop;
    Till a("till-a", "T1");
    auto lockAddress = shop.tillAddress();
    lockAddress.user = PostgresTestServer::kAdminUser;
    lockAddress.password = PostgresTestServer::kAdminPassword;
    auto holder = shop_server::PgConnection::open(lockAddress);
    holder->execScript("BEGIN");
    holder->exec("SELECT pg_advisory_xact_lock(hashtext('ambrel.events'))");
    a.move("tea", "-1");
    auto sync = serviceOf(a);
    sync->start(shop.tillAddress());
    ASSERT_TRUE(TestEnv::waitUntil([&] {
        return shop.scalar("SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' "
                           "AND query LIKE '%push_events%'") == 1;
    }));
    sync->stop();
    EXPECT_EQ(sync->status().state, SyncStatus::State::off);
    EXPECT_EQ(a.scalar("SELECT count(*) FROM outbox_events WHERE server_seq IS NULL"), 1);
    holder->execScript("ROLLBACK");
}

// The waits after failures: from the first retry, doubling to the longest and no further,
// each drawn from 80 % to 120 % of its plan, the first again after a success; a nudge tries at
// once only when the last try is a first retry ago.
TEST(SyncService, RetriesDoubleToTheirCapWithVariationAndANudgeTriesAtMostOncePerFirstRetry) {
    using std::chrono::milliseconds;
    struct Case {
        double drawn;
        std::vector<long long> waits;
    };
    const Case cases[] = {
        {0.5, {500, 1000, 2000, 4000, 8000, 10000, 10000}},
        {0.0, {400, 800, 1600, 3200, 6400, 8000, 8000}},
        {0.999999, {599, 1199, 2399, 4799, 9599, 10000, 10000}},
    };
    for (const Case& c : cases) {
        RetryPlan plan(milliseconds(500), milliseconds(10000), [&] { return c.drawn; });
        auto now = RetryPlan::Clock::time_point{} + std::chrono::hours(1);
        std::vector<long long> waits;
        for (size_t i = 0; i < c.waits.size(); ++i) waits.push_back(plan.failed(now).count());
        EXPECT_EQ(waits, c.waits) << c.drawn;
        plan.succeeded();
        EXPECT_EQ(plan.failed(now).count(), c.waits.front()) << c.drawn;
    }

    RetryPlan plan(milliseconds(500), milliseconds(10000), [] { return 0.5; });
    const auto start = RetryPlan::Clock::time_point{} + std::chrono::hours(1);
    EXPECT_TRUE(plan.mayTryAt(start));
    plan.failed(start);
    EXPECT_FALSE(plan.mayTryAt(start));
    EXPECT_FALSE(plan.mayTryAt(start + milliseconds(499)));
    EXPECT_TRUE(plan.mayTryAt(start + milliseconds(500)));
    EXPECT_EQ(SyncService::Timing{}.longestRetry, milliseconds(10000));
}

// A sale written through the application's data source goes to the other till at once: both
// poll once a minute, so only the write's own notice explains its arrival.
TEST(SyncService, AWriteReachesTheOtherTillWithoutWaitingForThePoll) {
    Shop shop;
    Till a("till-a", "T1");
    Till b("till-b", "T2");
    auto syncA = serviceOf(a);
    auto syncB = serviceOf(b);
    const SyncService::Timing slow{std::chrono::milliseconds(60000), std::chrono::milliseconds(20),
                                   std::chrono::milliseconds(200)};
    syncA->setTiming(slow);
    syncB->setTiming(slow);
    syncA->start(shop.tillAddress());
    syncB->start(shop.tillAddress());
    ASSERT_TRUE(reaches(*syncA, SyncStatus::State::online));
    ASSERT_TRUE(reaches(*syncB, SyncStatus::State::online));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return syncA->status().lastSync.isValid(); }));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return syncB->status().lastSync.isValid(); }));

    WritesNudge nudges(*syncA);
    for (int sale = 1; sale <= 3; ++sale) {
        a.move("tea", "-1");
        EXPECT_TRUE(TestEnv::waitUntil([&] { return b.scalar("SELECT count(*) FROM applied_events") == sale; }))
            << sale;
    }
    EXPECT_EQ(b.text("SELECT CAST(current_stock AS INTEGER) FROM products WHERE id = 'tea'"), "-3");
    EXPECT_TRUE(TestEnv::waitUntil([&] { return syncA->status().waiting == 0; }));
    syncA->stop();
    syncB->stop();
    shop_fixture::expectConverged(shop, {&a, &b}, 3);
}

// While the server cannot be reached and the next try is a minute away, a sale made meanwhile
// is counted among the events waiting at once.
TEST(SyncService, AWriteWhileOfflineIsCountedAtOnce) {
    Shop shop;
    Till a("till-a", "T1");
    auto sync = serviceOf(a);
    sync->setTiming(
        {std::chrono::milliseconds(60000), std::chrono::milliseconds(60000), std::chrono::milliseconds(60000)});
    RetryWaits waits(*sync);
    shop.server.stop(true);
    sync->start(shop.tillAddress());
    ASSERT_TRUE(reaches(*sync, SyncStatus::State::offline));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return waits.all().size() == 1; }));
    EXPECT_EQ(sync->status().waiting, 0);

    WritesNudge nudges(*sync);
    a.move("tea", "-1");
    EXPECT_TRUE(TestEnv::waitUntil([&] { return sync->status().waiting == 1; }));
    a.move("cake", "-1");
    EXPECT_TRUE(TestEnv::waitUntil([&] { return sync->status().waiting == 2; }));
    // Counted, not tried again: the last try is not a first retry ago.
    EXPECT_EQ(waits.all().size(), 1u);
    EXPECT_EQ(sync->status().state, SyncStatus::State::offline);
    sync->stop();
}

// While the server is down the waits grow to their cap and stay there; once it is back the
// events made meanwhile go by themselves, and the next outage starts from the first retry.
TEST(SyncService, AfterTheServerReturnsTheWaitingEventsGoAndTheWaitsKeepToTheirCap) {
    Shop shop;
    Till a("till-a", "T1");
    auto sync = serviceOf(a);
    sync->setTiming({std::chrono::milliseconds(60000), std::chrono::milliseconds(20), std::chrono::milliseconds(200)});
    sync->setRandom([] { return 0.5; });
    RetryWaits waits(*sync);
    sync->start(shop.tillAddress());
    ASSERT_TRUE(reaches(*sync, SyncStatus::State::online));

    WritesNudge nudges(*sync);
    shop.server.stop(true);
    a.move("tea", "-1");
    a.move("tea", "-1");
    ASSERT_TRUE(TestEnv::waitUntil([&] { return waits.all().size() >= 8; }));
    const std::vector<long long> seen = waits.all();
    const std::vector<long long> expected = {20, 40, 80, 160, 200, 200, 200, 200};
    EXPECT_EQ(std::vector<long long>(seen.begin(), seen.begin() + 8), expected);
    for (long long wait : seen) EXPECT_LE(wait, 200);
    EXPECT_EQ(sync->status().waiting, 2);

    shop.server.start();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return sync->status().waiting == 0; }));
    EXPECT_EQ(sync->status().state, SyncStatus::State::online);
    EXPECT_EQ(shop.scalar("SELECT count(*) FROM ambrel.events"), 2);

    waits.clear();
    shop.server.stop(true);
    a.move("tea", "-1");
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !waits.all().empty(); }));
    EXPECT_EQ(waits.all().front(), 20);
    shop.server.start();
    EXPECT_TRUE(TestEnv::waitUntil([&] { return sync->status().waiting == 0; }));
    sync->stop();
    shop_fixture::expectConverged(shop, {&a}, 3);
}

// A server whose port answers again before it takes connections (still starting, as after a
// power cut) refuses the try the answer brought: the next try comes a first retry later, not
// a full wait later, and while it keeps refusing the waits double again from there.
TEST(SyncService, AfterThePortAnswersAgainARefusedTryWaitsOnlyTheFirstRetry) {
    Till a("till-a", "T1");
    // A port nothing listens at yet: one the system just gave and took back.
    quint16 port = 0;
    {
        QTcpServer taken;
        ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
        port = taken.serverPort();
    }
    shop_server::ServerAddress address;
    address.host = QStringLiteral("127.0.0.1");
    address.port = port;
    address.database = QStringLiteral("shop");
    address.user = QStringLiteral("till");
    address.password = QStringLiteral("till-secret");
    auto sync = serviceOf(a);
    sync->setRandom([] { return 0.5; });
    RetryWaits waits(*sync);
    sync->start(address);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return waits.all().size() >= 6; }));
    const std::vector<long long> before = waits.all();
    EXPECT_EQ(std::vector<long long>(before.begin(), before.begin() + 6),
              (std::vector<long long>{20, 40, 80, 160, 200, 200}));

    // Takes each connection and closes it before a word, as a server still starting does.
    QTcpServer starting;
    QObject::connect(&starting, &QTcpServer::newConnection, [&starting] {
        while (QTcpSocket* connection = starting.nextPendingConnection()) {
            connection->abort();
            connection->deleteLater();
        }
    });
    const size_t seenBefore = waits.all().size();
    ASSERT_TRUE(starting.listen(QHostAddress::LocalHost, port));
    const auto afterListen = [&] {
        const std::vector<long long> all = waits.all();
        const auto from =
            std::find(all.begin() + static_cast<std::ptrdiff_t>(std::min(seenBefore, all.size())), all.end(), 20LL);
        return std::vector<long long>(from, all.end());
    };
    ASSERT_TRUE(TestEnv::waitUntil([&] { return afterListen().size() >= 4; }))
        << ::testing::PrintToString(waits.all()) << " " << seenBefore;
    const std::vector<long long> after = afterListen();
    EXPECT_EQ(std::vector<long long>(after.begin(), after.begin() + 4), (std::vector<long long>{20, 40, 80, 160}));
    EXPECT_EQ(sync->status().state, SyncStatus::State::offline);
    sync->stop();
}
