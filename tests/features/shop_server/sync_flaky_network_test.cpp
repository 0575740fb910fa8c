#include "features/shop_server/data/sync/sync_service.h"
#include "shop_fixture.h"
#include "support/test_env.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <vector>

using shop_fixture::Shop;
using shop_fixture::Till;
using shop_server::SyncService;
using shop_server::SyncStatus;

namespace {

// A TCP relay in front of the server that the test cuts: every connection through it is
// aborted at once, both ends, as a network that drops would.
class CuttingRelay {
public:
    explicit CuttingRelay(int serverPort) {
        if (!listener_.listen(QHostAddress::LocalHost, 0)) throw std::runtime_error("relay: no port");
        QObject::connect(&listener_, &QTcpServer::newConnection, &listener_, [this, serverPort] {
            while (QTcpSocket* client = listener_.nextPendingConnection()) {
                auto* upstream = new QTcpSocket(client);
                upstream->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(serverPort));
                QObject::connect(client, &QTcpSocket::readyRead, upstream,
                                 [client, upstream] { upstream->write(client->readAll()); });
                QObject::connect(upstream, &QTcpSocket::readyRead, client,
                                 [client, upstream] { client->write(upstream->readAll()); });
                QObject::connect(upstream, &QTcpSocket::disconnected, client, [client] { client->abort(); });
                QObject::connect(client, &QTcpSocket::disconnected, client, [client] { client->deleteLater(); });
                pairs_.emplace_back(client);
            }
        });
    }
    int port() const { return listener_.serverPort(); }
    int cuts() const { return cuts_; }
    void cut() {
        for (const QPointer<QTcpSocket>& client : pairs_) {
            if (!client) continue;
            for (auto* upstream : client->findChildren<QTcpSocket*>()) upstream->abort();
            client->abort();
        }
        pairs_.clear();
        ++cuts_;
    }

private:
    QTcpServer listener_;
    std::vector<QPointer<QTcpSocket>> pairs_;
    int cuts_ = 0;
};

}  // namespace

// Both tills sell while the network between them and the server drops again and again (each
// time after the server took some of their events): they converge, every event once.
TEST(SyncFlakyNetwork, BothTillsConvergeThroughAConnectionThatKeepsDropping) {
    Shop shop;
    Till a("till-a", "T1");
    Till b("till-b", "T2");
    CuttingRelay relay(shop.server.port());
    auto address = shop.tillAddress();
    address.host = QStringLiteral("127.0.0.1");
    address.port = relay.port();
    std::vector<std::unique_ptr<SyncService>> services;
    for (Till* till : {&a, &b}) {
        auto service = std::make_unique<SyncService>(till->runner(), till->applier());
        service->setTiming(
            {std::chrono::milliseconds(50), std::chrono::milliseconds(10), std::chrono::milliseconds(100)});
        service->setOptions({2, 2, 2});
        service->start(address);
        services.push_back(std::move(service));
    }
    for (int round = 0; round < 30; ++round) {
        const long long before = shop.scalar("SELECT count(*) FROM ambrel.events");
        for (int i = 0; i < 3; ++i) {
            a.move("p" + std::to_string(i), "-1");
            b.move("p" + std::to_string(i + 1), "-2");
        }
        for (auto& service : services) service->nudge();
        ASSERT_TRUE(TestEnv::waitUntil([&] { return shop.scalar("SELECT count(*) FROM ambrel.events") > before; }))
            << round;
        relay.cut();
    }
    const long long made =
        a.scalar("SELECT count(*) FROM outbox_events") + b.scalar("SELECT count(*) FROM outbox_events");
    ASSERT_TRUE(TestEnv::waitUntil([&] {
        return shop.scalar("SELECT count(*) FROM ambrel.events") == made &&
               a.scalar("SELECT count(*) FROM outbox_events WHERE server_seq IS NULL") == 0 &&
               b.scalar("SELECT count(*) FROM outbox_events WHERE server_seq IS NULL") == 0 &&
               a.scalar("SELECT count(*) FROM applied_events") == b.scalar("SELECT count(*) FROM outbox_events") &&
               b.scalar("SELECT count(*) FROM applied_events") == a.scalar("SELECT count(*) FROM outbox_events");
    }));
    for (auto& service : services) service->stop();
    EXPECT_EQ(relay.cuts(), 30);
    EXPECT_EQ(shop.scalar("SELECT count(DISTINCT event_id) FROM ambrel.events"), made);
    shop_fixture::expectConverged(shop, {&a, &b}, made);
}
