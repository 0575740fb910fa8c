#include "core/database/database_service.h"
#include "features/shop_server/data/services/shop_server_link.h"
#include "features/shop_server/data/sync/database_runner.h"
#include "features/shop_server/presentation/cubit/shop_server_cubit.h"
#include "shop_fixture.h"
#include "support/test_env.h"

#include <QFile>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <string>

using shop_fixture::Shop;
using shop_fixture::Till;
using shop_server::PgConnection;
using shop_server::ServerError;
using shop_server::ServerErrorKind;
using shop_server::ShopServerCubit;
using shop_server::ShopServerLink;
using shop_server::ShopServerLinkStore;
using shop_server::ShopServerState;
using shop_server::SyncService;

namespace {

// The shop's superuser, as its administrator runs statements.
std::unique_ptr<PgConnection> administrator(const Shop& shop) {
    shop_server::ServerAddress address = shop.tillAddress();
    address.user = PostgresTestServer::kAdminUser;
    address.password = PostgresTestServer::kAdminPassword;
    return PgConnection::open(address);
}

std::string registered(PgConnection& server, const std::string& tillId, const std::string& code,
                       const std::optional<std::string>& secret = std::nullopt) {
    return server.exec("SELECT ambrel.register_till($1, $2, $3)", {tillId, code, secret}).text(0, 0);
}

// One well-formed event of the till, as its outbox sends it.
nlohmann::json identityEvent(const std::string& tillId, int n) {
    const std::string digits = std::to_string(n);
    const nlohmann::json payload{
        {"entity", "stock_receipt"},
        {"op", "upsert"},
        {"uid", "g" + digits},
        {"state", nlohmann::json::object()},
        {"movements", nlohmann::json::array({nlohmann::json{{"product", "tea"}, {"delta", "5"}}})}};
    return {{"event_id", "00000000-0000-7000-8000-" + std::string(12 - digits.size(), '0') + digits},
            {"till_id", tillId},
            {"till_seq", n},
            {"kind", "stock_receipt.upsert"},
            {"payload", payload.dump()},
            {"local_time", "2026-12-17T10:00:00+00:00"}};
}

// What the server answered a push: the SQLSTATE of its refusal, empty when it took the batch.
std::string refusalOf(PgConnection& server, const std::string& tillId, const std::optional<std::string>& secret,
                      const nlohmann::json& batch, std::string* message = nullptr) {
    try {
        server.exec("SELECT count(*) FROM ambrel.push_events($1, $2, $3::JSONB)", {tillId, secret, batch.dump()});
        return {};
    } catch (const ServerError& error) {
        if (message) *message = error.what();
        return error.sqlState();
    }
}

}  // namespace

// A till pushes only its own events with its own secret: a forged event under another till's
// id, another till's id with this till's secret, a wrong or missing secret are all refused by
// the server, and the server's stock moves by none of them.
TEST(TillIdentity, TheServerTakesEventsOnlyFromTheTillThatMadeThemWithItsSecret) {
    Shop shop;
    auto server = shop.connect();
    const std::string secretA = registered(*server, "till-a", "T1");
    const std::string secretB = registered(*server, "till-b", "T2");
    EXPECT_NE(secretA, secretB);

    struct Case {
        const char* what;
        std::string tillId;
        std::optional<std::string> secret;
        std::string eventTill;
        const char* state;
    };
    const Case cases[] = {
        {"an event under another till's id", "till-a", secretA, "till-b", "22023"},
        {"another till's id with this till's secret", "till-b", secretA, "till-b", "AMB02"},
        {"a wrong secret", "till-a", secretA + "0", "till-a", "AMB02"},
        {"no secret", "till-a", std::nullopt, "till-a", "AMB02"},
        {"a till never registered", "till-x", secretA, "till-x", "AMB02"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(refusalOf(*server, c.tillId, c.secret, nlohmann::json::array({identityEvent(c.eventTill, 1)})),
                  c.state)
            << c.what;
    EXPECT_EQ(shop.scalar("SELECT count(*) FROM ambrel.events"), 0);
    EXPECT_EQ(shop.scalar("SELECT count(*) FROM ambrel.product_stock"), 0);
    try {
        server->exec("SELECT count(*) FROM ambrel.push_events('till-a', 'wrong', '[]'::JSONB)");
        ADD_FAILURE() << "a wrong secret was taken";
    } catch (const ServerError& error) {
        EXPECT_EQ(error.kind(), ServerErrorKind::tillNotRecognized);
    }

    EXPECT_EQ(refusalOf(*server, "till-a", secretA, nlohmann::json::array({identityEvent("till-a", 1)})), "");
    EXPECT_EQ(shop.text("SELECT quantity::BIGINT::TEXT FROM ambrel.product_stock WHERE product = 'tea'"), "5");

    // A till registered with a secret registers again only with it, and keeps it.
    EXPECT_EQ(registered(*server, "till-a", "T1", secretA), secretA);
    for (const std::optional<std::string>& other : {std::optional<std::string>(), std::optional(secretB)}) {
        try {
            registered(*server, "till-a", "T1", other);
            ADD_FAILURE() << "till-a registered again without its secret";
        } catch (const ServerError& error) {
            EXPECT_EQ(error.kind(), ServerErrorKind::tillNotRecognized);
        }
    }
}

// Each malformed event refuses its whole batch at the push, with a message naming the event;
// an event of a kind this program does not know, and a seed's row (till_seq 0), are taken.
TEST(TillIdentity, MalformedEventsAreRefusedWithTheirBatchAndUnknownKindsAreTaken) {
    Shop shop;
    auto server = shop.connect();
    const std::string secret = registered(*server, "till-a", "T1");
    const auto payloadWith = [](const std::function<void(nlohmann::json&)>& change) {
        nlohmann::json payload{{"entity", "stock_receipt"}, {"op", "upsert"}, {"uid", "g2"}, {"movements", {}}};
        change(payload);
        return payload.dump();
    };
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> spoil;
    };
    const Case cases[] = {
        {"an event id that is no UUID", [](nlohmann::json& e) { e["event_id"] = "e2"; }},
        {"an event id that is a number", [](nlohmann::json& e) { e["event_id"] = 2; }},
        {"a till_seq below zero", [](nlohmann::json& e) { e["till_seq"] = -2; }},
        {"a till_seq with a fraction", [](nlohmann::json& e) { e["till_seq"] = 2.5; }},
        {"a till_seq as text", [](nlohmann::json& e) { e["till_seq"] = "2"; }},
        {"a payload that is not JSON", [](nlohmann::json& e) { e["payload"] = "{\"entity\":"; }},
        {"a payload that is an array", [](nlohmann::json& e) { e["payload"] = "[1]"; }},
        {"a payload without an entity",
         [&](nlohmann::json& e) { e["payload"] = payloadWith([](nlohmann::json& p) { p.erase("entity"); }); }},
        {"a payload whose op is a number",
         [&](nlohmann::json& e) { e["payload"] = payloadWith([](nlohmann::json& p) { p["op"] = 1; }); }},
        {"a kind that is not entity.op", [](nlohmann::json& e) { e["kind"] = "sale.upsert"; }},
        {"no local time", [](nlohmann::json& e) { e.erase("local_time"); }},
        {"an empty local time", [](nlohmann::json& e) { e["local_time"] = ""; }},
        {"an event that is no object", [](nlohmann::json& e) { e = "event"; }},
    };
    for (const Case& c : cases) {
        nlohmann::json spoiled = identityEvent("till-a", 2);
        c.spoil(spoiled);
        std::string message;
        EXPECT_EQ(refusalOf(*server, "till-a", secret,
                            nlohmann::json::array({identityEvent("till-a", 1), spoiled, identityEvent("till-a", 3)}),
                            &message),
                  "AMB03")
            << c.what;
        EXPECT_NE(message.find("event 2"), std::string::npos) << c.what << ": " << message;
        EXPECT_EQ(refusalOf(*server, "till-a", secret, nlohmann::json::array({spoiled})), "AMB03")
            << c.what << ", alone";
    }
    EXPECT_EQ(shop.scalar("SELECT count(*) FROM ambrel.events"), 0) << "a refused batch leaves nothing";
    EXPECT_EQ(shop.scalar("SELECT count(*) FROM ambrel.product_stock"), 0);

    nlohmann::json unknown = identityEvent("till-a", 4);
    unknown["kind"] = "gift_card.upsert";
    unknown["payload"] = R"({"entity":"gift_card","op":"upsert","uid":"c1","state":{"balance":"20"}})";
    nlohmann::json seedRow = identityEvent("till-a", 0);
    EXPECT_EQ(refusalOf(*server, "till-a", secret, nlohmann::json::array({seedRow, unknown})), "");
    EXPECT_EQ(shop.text("SELECT string_agg(kind, ',' ORDER BY server_seq) FROM ambrel.events"),
              "stock_receipt.upsert,gift_card.upsert");
}

namespace {

// A till's side of a join: its file, its link's files and its sync, joined through the
// settings' cubit.
struct JoiningTill {
    JoiningTill(const std::string& id, const std::string& code)
        : till(id, code),
          store(std::make_shared<ShopServerLinkStore>(dir.filePath(QStringLiteral("shop-server.json")))),
          sync(std::make_shared<SyncService>(shop_server::databaseRunner(till.shared()), till.applier())),
          cubit(std::make_shared<ShopServerCubit>(store, sync, till.shared())) {}
    ~JoiningTill() { sync->stop(); }

    ShopServerState join(const Shop& shop, const QString& code) {
        ShopServerLink link;
        link.address = shop.tillAddress();
        link.tillCode = code;
        TestEnv::wait(cubit->join(link));
        return cubit->state();
    }
    void leave() { TestEnv::wait(cubit->leave()); }

    QTemporaryDir dir;
    Till till;
    std::shared_ptr<ShopServerLinkStore> store;
    std::shared_ptr<SyncService> sync;
    std::shared_ptr<ShopServerCubit> cubit;
};

}  // namespace

// Joining registers the till: a second till asking for a code another holds is refused and
// keeps nothing, the holder leaves and joins again with the secret it kept, a till that lost
// its secret is not taken for itself, and the code the administrator released goes to
// another till.
TEST(TillIdentity, ATakenCodeIsRefusedAtTheJoinAndItsHolderJoinsAgain) {
    Shop shop;
    JoiningTill a("till-a", "T1");
    const ShopServerState joined = a.join(shop, QStringLiteral("t1"));
    ASSERT_EQ(joined.joinProblem, ShopServerState::JoinProblem::none);
    ASSERT_TRUE(joined.link.has_value());
    const QString secret = joined.link->tillSecret;
    EXPECT_EQ(secret.size(), 64);
    EXPECT_EQ(a.store->load()->tillSecret, secret);
    EXPECT_EQ(a.store->keptSecret(), secret);
    EXPECT_EQ(shop.text("SELECT till_id || ' ' || till_code FROM ambrel.tills"), "till-a T1");
    // The secret is in the link's files alone, readable by their owner only.
    for (const QString& name : {QString::fromLatin1(ShopServerLinkStore::kFileName),
                                QString::fromLatin1(ShopServerLinkStore::kSecretFileName)})
        EXPECT_EQ(QFile::permissions(a.dir.filePath(name)) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            << name.toStdString();
    EXPECT_EQ(a.till.scalar("SELECT count(*) FROM till WHERE till_code = 'T1' AND joined = 1"), 1);

    JoiningTill b("till-b", "T2");
    const ShopServerState refused = b.join(shop, QStringLiteral("T1"));
    EXPECT_EQ(refused.joinProblem, ShopServerState::JoinProblem::server);
    EXPECT_EQ(refused.serverProblem, ServerErrorKind::tillCodeTaken);
    EXPECT_FALSE(refused.link.has_value());
    EXPECT_FALSE(QFile::exists(b.store->path()));
    EXPECT_TRUE(b.store->keptSecret().isEmpty());
    EXPECT_FALSE(b.sync->running());
    EXPECT_EQ(b.till.text("SELECT till_code || joined FROM till"), "T20");
    EXPECT_EQ(shop.scalar("SELECT count(*) FROM ambrel.tills"), 1);

    a.leave();
    EXPECT_FALSE(QFile::exists(a.store->path()));
    const ShopServerState again = a.join(shop, QStringLiteral("T1"));
    ASSERT_EQ(again.joinProblem, ShopServerState::JoinProblem::none);
    EXPECT_EQ(again.link->tillSecret, secret);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return a.sync->status().state == shop_server::SyncStatus::State::online; }));

    // The till's file stays, its secret is lost: the server does not take it for itself.
    a.leave();
    ASSERT_TRUE(QFile::remove(a.dir.filePath(QString::fromLatin1(ShopServerLinkStore::kSecretFileName))));
    const ShopServerState lost = a.join(shop, QStringLiteral("T1"));
    EXPECT_EQ(lost.serverProblem, ServerErrorKind::tillNotRecognized);
    EXPECT_FALSE(QFile::exists(a.store->path()));

    // The administrator frees the code (a till cannot), and another till takes it.
    auto server = shop.connect();
    EXPECT_THROW(server->exec("SELECT ambrel.release_till('T1')"), ServerError);
    EXPECT_EQ(administrator(shop)->exec("SELECT ambrel.release_till('T1')").text(0, 0), "1");
    const ShopServerState taken = b.join(shop, QStringLiteral("T1"));
    EXPECT_EQ(taken.joinProblem, ShopServerState::JoinProblem::none);
    EXPECT_EQ(b.till.text("SELECT till_code || joined FROM till"), "T11");
    EXPECT_EQ(refusalOf(*server, "till-a", secret.toStdString(), nlohmann::json::array()), "AMB02")
        << "a released till's secret is void";
}

// A till that joined before tills had credentials keeps a link without a secret: at its next
// start it registers (claiming its till id) and syncs without a new join; its secret is kept.
TEST(TillIdentity, ALinkKeptBeforeCredentialsRegistersAtTheNextStart) {
    Shop shop;
    JoiningTill a("till-a", "T1");
    ShopServerLink link;
    link.address = shop.tillAddress();
    link.tillCode = QStringLiteral("T1");
    ASSERT_TRUE(a.store->save(link));
    TestEnv::wait(shop_server::resumeSync(a.store, a.sync, a.till.shared()));
    const QString secret = a.store->load()->tillSecret;
    EXPECT_EQ(secret.size(), 64);
    EXPECT_EQ(a.store->keptSecret(), secret);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return a.sync->status().state == shop_server::SyncStatus::State::online; }));
    const std::string sale = a.till.move("tea", "-1");
    EXPECT_TRUE(TestEnv::waitUntil(
        [&] { return shop.scalar("SELECT count(*) FROM ambrel.events WHERE event_id = '" + sale + "'") == 1; }));
}

// Such a till started while its server is down registers as soon as the server answers, in the
// same run, and only then sends what it sold meanwhile, with the secret it kept.
TEST(TillIdentity, ALinkKeptBeforeCredentialsRegistersWhenTheServerAnswers) {
    Shop shop;
    JoiningTill a("till-a", "T1");
    ShopServerLink link;
    link.address = shop.tillAddress();
    link.tillCode = QStringLiteral("T1");
    ASSERT_TRUE(a.store->save(link));
    shop.server.stop();
    const std::string sale = a.till.move("tea", "-1");
    TestEnv::wait(shop_server::resumeSync(a.store, a.sync, a.till.shared()));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return a.sync->status().state == shop_server::SyncStatus::State::offline; }));
    EXPECT_TRUE(a.store->load()->tillSecret.isEmpty());
    EXPECT_TRUE(a.store->keptSecret().isEmpty());

    shop.server.start();
    ASSERT_TRUE(TestEnv::waitUntil(
        [&] { return shop.scalar("SELECT count(*) FROM ambrel.events WHERE event_id = '" + sale + "'") == 1; }));
    const QString secret = a.store->load()->tillSecret;
    EXPECT_EQ(secret.size(), 64);
    EXPECT_EQ(a.store->keptSecret(), secret);
    EXPECT_EQ(shop.text("SELECT till_id || ' ' || till_code FROM ambrel.tills"), "till-a T1");
    auto server = shop.connect();
    EXPECT_EQ(refusalOf(*server, "till-a", secret.toStdString(), nlohmann::json::array()), "")
        << "the server knows the till by the secret it kept";
    ASSERT_TRUE(TestEnv::waitUntil([&] { return a.sync->status().waiting == 0; }));
    EXPECT_EQ(a.sync->status().state, shop_server::SyncStatus::State::online);
}
