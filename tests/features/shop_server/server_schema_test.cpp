#include "features/shop_server/data/server/server_schema.h"
#include "support/postgres_test_server.h"

#include <gtest/gtest.h>

#include <optional>

using shop_server::PgConnection;
using shop_server::ServerAddress;
using shop_server::ServerError;
using shop_server::ServerErrorKind;
namespace ServerSchema = shop_server::ServerSchema;

namespace {

class ServerSchemaTest : public ::testing::Test {
protected:
    PostgresTestServer server;

    void SetUp() override { server.psql(QStringLiteral("CREATE DATABASE shop")); }

    ServerAddress address(const QString& user, const QString& password) const {
        ServerAddress a;
        a.host = server.socketFolder();
        a.port = server.port();
        a.database = QStringLiteral("shop");
        a.user = user;
        a.password = password;
        return a;
    }
    std::unique_ptr<PgConnection> admin() const {
        return PgConnection::open(address(PostgresTestServer::kAdminUser, PostgresTestServer::kAdminPassword));
    }
    std::unique_ptr<PgConnection> till() const {
        return PgConnection::open(address(QStringLiteral("till"), QStringLiteral("till-secret")));
    }
    static ServerErrorKind kindOf(const std::function<void()>& step) {
        try {
            step();
        } catch (const ServerError& error) {
            return error.kind();
        }
        return ServerErrorKind::unreachable;
    }
    static std::string pushOne(PgConnection& connection, const std::string& secret, const std::string& eventId,
                               const std::string& payload) {
        const std::string batch = R"([{"event_id":")" + eventId +
                                  R"(","till_id":"A","till_seq":1,"kind":"sale.upsert",)" +
                                  R"("local_time":"2026-01-01T10:00:00+00:00","payload":)" + payload + "}]";
        return connection.exec("SELECT pushed_server_seq FROM ambrel.push_events('A', $1, $2::JSONB)", {secret, batch})
            .text(0, 0);
    }
    // The n-th event id of a test.
    static std::string uuid(int n) {
        const std::string digits = std::to_string(n);
        return "00000000-0000-7000-8000-" + std::string(12 - digits.size(), '0') + digits;
    }
};

}  // namespace

TEST_F(ServerSchemaTest, SetUpIsRepeatableAndTheTillRoleMayOnlyReadAndPush) {
    auto connection = admin();
    EXPECT_EQ(ServerSchema::versionOf(*connection), 0);
    EXPECT_EQ(kindOf([&] { ServerSchema::requireCurrent(*connection); }), ServerErrorKind::notSetUp);
    EXPECT_EQ(ServerSchema::upgrade(*connection), 0);
    EXPECT_EQ(ServerSchema::upgrade(*connection), ServerSchema::kVersion);
    // A name that would break a statement pasted together is quoted by the server.
    ServerSchema::grantTillRole(*connection, "till", "till-secret");
    ServerSchema::grantTillRole(*connection, "till", "till-secret");
    ServerSchema::grantTillRole(*connection, "odd\"; DROP TABLE x; --", "pw");
    EXPECT_EQ(server.psql(QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname LIKE 'odd%'")),
              QStringLiteral("1"));
    // The clear password never reaches the server: only its verifier is stored.
    EXPECT_TRUE(server.psql(QStringLiteral("SELECT rolpassword FROM pg_authid WHERE rolname = 'till'"))
                    .startsWith(QStringLiteral("SCRAM-SHA-256$")));

    auto tillConnection = till();
    EXPECT_NO_THROW(ServerSchema::requireCurrent(*tillConnection));
    const std::string secret = tillConnection->exec("SELECT ambrel.register_till('A', 'T1', NULL)").text(0, 0);
    EXPECT_EQ(secret.size(), 64u);
    // Only the secret's hash is kept, where no till reads it.
    EXPECT_EQ(
        connection->exec("SELECT count(*) FROM ambrel.till_credentials WHERE secret_hash = $1", {secret}).text(0, 0),
        "0");
    const std::string payload =
        R"("{\"entity\":\"sale\",\"op\":\"upsert\",\"uid\":\"s1\",\"state\":{\"sale\":{\"id\":\"s1\",\"number\":\"T1-000007\"}},)"
        R"(\"movements\":[{\"product\":\"p1\",\"delta\":\"-2\"},{\"product\":\"p1\",\"delta\":\"-1.5\"}]}")";
    const std::string first = pushOne(*tillConnection, secret, uuid(1), payload);
    EXPECT_EQ(pushOne(*tillConnection, secret, uuid(1), payload), first) << "a repeated event keeps its number";
    EXPECT_EQ(tillConnection->exec("SELECT quantity::TEXT FROM ambrel.product_stock WHERE product = 'p1'").text(0, 0),
              "-3.5");
    EXPECT_EQ(tillConnection->exec("SELECT count(*) FROM ambrel.events").text(0, 0), "1");
    EXPECT_EQ(tillConnection->exec("SELECT highest FROM ambrel.till_numbers WHERE till_id = 'A'").text(0, 0), "7");

    for (const char* write : {"INSERT INTO ambrel.events (event_id, till_id, till_seq, kind, payload, local_time) "
                              "VALUES ('x', 'A', 9, 'k', '{}', 't')",
                              "UPDATE ambrel.product_stock SET quantity = 100", "DELETE FROM ambrel.events",
                              "CREATE TABLE public.mine (x INT)", "SELECT ambrel.grant_till_role('till', 'x')",
                              "SELECT count(*) FROM ambrel.till_credentials", "SELECT ambrel.release_till('T1')",
                              "UPDATE ambrel.tills SET till_code = 'T9'"}) {
        try {
            tillConnection->exec(write);
            ADD_FAILURE() << "the till role may run: " << write;
        } catch (const ServerError& error) {
            EXPECT_EQ(error.sqlState(), "42501") << write;
        }
    }
}

TEST_F(ServerSchemaTest, ATillRefusesANewerServerAndTheSetUpDoesNotTouchIt) {
    auto connection = admin();
    ServerSchema::upgrade(*connection);
    connection->exec("UPDATE ambrel.schema_version SET version = $1::INTEGER",
                     {std::to_string(ServerSchema::kVersion + 1)});
    EXPECT_EQ(kindOf([&] { ServerSchema::requireCurrent(*connection); }), ServerErrorKind::schemaNewer);
    EXPECT_EQ(kindOf([&] { ServerSchema::upgrade(*connection); }), ServerErrorKind::schemaNewer);
    EXPECT_EQ(ServerSchema::versionOf(*connection), ServerSchema::kVersion + 1);
}

// The push of each schema version gives the same tables for the same batches (repeats, stock
// movements of several products, catalogue changes), and a server upgraded from an older
// version keeps its events and tills and goes on from them. The highest numbers of each till's
// documents, which older versions did not find in the events, are filled by the upgrade; a till
// that pushed before tills registered is claimed by its first registration, and by no other.
TEST_F(ServerSchemaTest, EveryVersionsPushAgreesAndAnUpgradeKeepsTheEvents) {
    const auto open = [this](const QString& database, bool asAdmin) {
        auto a = asAdmin ? address(PostgresTestServer::kAdminUser, PostgresTestServer::kAdminPassword)
                         : address(QStringLiteral("till"), QStringLiteral("till-secret"));
        a.database = database;
        return PgConnection::open(a);
    };
    auto event = [](const std::string& id, int seq, const std::string& kind, const std::string& payload) {
        const std::string escaped = [&] {
            std::string out;
            for (char c : payload) out += c == '"' ? std::string("\\\"") : std::string(1, c);
            return out;
        }();
        return R"({"event_id":")" + id + R"(","till_id":"A","till_seq":)" + std::to_string(seq) + R"(,"kind":")" +
               kind + R"(","local_time":"2026-12-17T10:00:00+00:00","payload":")" + escaped + "\"}";
    };
    const std::vector<std::string> batches{
        "[" +
            event(
                uuid(1), 1, "sale.upsert",
                R"({"entity":"sale","op":"upsert","uid":"s1","state":{"sale":{"id":"s1","number":"T1-000003"}},"movements":[{"product":"tea","delta":"-2"}]})") +
            "," +
            event(
                uuid(2), 2, "product.upsert",
                R"({"entity":"product","op":"upsert","uid":"tea","state":{"name":"Tea"},"movements":[{"product":"tea","delta":"10"}]})") +
            "," +
            event(
                uuid(3), 3, "sale.upsert",
                R"({"entity":"sale","op":"upsert","uid":"s2","state":{"sale":{"id":"s2","number":"T1-000009"}},"movements":[{"product":"tea","delta":"-1.5"},{"product":"cake","delta":"-1"},{"product":"tea","delta":"-0.5"}]})") +
            "]",
        "[" +
            event(uuid(2), 2, "product.upsert",
                  R"({"entity":"product","op":"upsert","uid":"tea","state":{"name":"Tea"},"movements":[]})") +
            "," +
            event(uuid(4), 4, "product.upsert",
                  R"({"entity":"product","op":"upsert","uid":"tea","state":{"name":"Green tea"},"movements":[]})") +
            "," +
            event(uuid(5), 5, "product.archive",
                  R"({"entity":"product","op":"archive","uid":"tea","state":{"name":"Green tea"},"movements":[]})") +
            "," +
            // A part refund of this till beside a later one of another till: its own number counts.
            event(
                uuid(7), 7, "refund.upsert",
                R"({"entity":"refund","op":"upsert","uid":"r1","state":{"sale":{"id":"s2","number":"T1-000009"},"refunds":[{"id":"r0","number":"T2-000050"},{"id":"r1","number":"T1-000004"}]},"movements":[]})") +
            "," +
            event(
                uuid(8), 8, "stock_receipt.upsert",
                R"({"entity":"stock_receipt","op":"upsert","uid":"g1","state":{"receipt":{"id":"g1","number":"T1-000002"}},"movements":[]})") +
            "," +
            event(
                uuid(11), 11, "purchase_order.upsert",
                R"({"entity":"purchase_order","op":"upsert","uid":"o1","state":{"order":{"id":"o1","number":"T1-000005"},"lines":[]},"movements":[]})") +
            "]",
        "[" +
            event(
                uuid(6), 6, "sale.upsert",
                R"({"entity":"sale","op":"upsert","uid":"s3","state":{"sale":{"id":"s3","number":"T1-000010"}},"movements":[{"product":"cake","delta":"-3"}]})") +
            "," +
            event(uuid(1), 1, "sale.upsert",
                  R"({"entity":"sale","op":"upsert","uid":"s1","state":{},"movements":[]})") +
            "," +
            // A whole refund: the sale stands for it, with the refund's number.
            event(
                uuid(9), 9, "refund.upsert",
                R"({"entity":"refund","op":"upsert","uid":"s1","state":{"sale":{"id":"s1","number":"T1-000003","refund_number":"T1-000006"},"refunds":[]},"movements":[]})") +
            "," +
            event(
                uuid(10), 10, "adjustment.upsert",
                R"({"entity":"adjustment","op":"upsert","uid":"j1","state":{"adjustment":{"id":"j1","number":"T1-000001"}},"movements":[]})") +
            "]"};
    const char* const kNumbers =
        "SELECT string_agg(till_id || '/' || entity || '=' || highest, ',' ORDER BY entity) FROM ambrel.till_numbers";
    const char* const kTables[] = {
        "SELECT string_agg(event_id || ':' || till_seq, ',' ORDER BY server_seq) FROM ambrel.events",
        "SELECT string_agg(product || '=' || quantity, ',' ORDER BY product) FROM ambrel.product_stock",
        "SELECT string_agg(event_id || '/' || product || '=' || delta, ',' ORDER BY event_id, product) "
        "FROM ambrel.stock_movements",
        "SELECT string_agg(s.entity || '/' || s.uid || ' ' || s.op || ' ' || s.state::TEXT || ' ' || e.event_id, ',' "
        "ORDER BY s.entity, s.uid) FROM ambrel.entity_states s JOIN ambrel.events e USING (server_seq)",
        "SELECT string_agg(till_id || ' ' || till_code || ' ' || highest_till_seq, ',') FROM ambrel.tills",
    };

    for (const int from : {1, ServerSchema::kVersion - 1}) {
        SCOPED_TRACE("from version " + std::to_string(from));
        const QString newestName = QStringLiteral("shop_new_from_v%1").arg(from);
        const QString olderName = QStringLiteral("shop_v%1").arg(from);
        server.psql(QStringLiteral("CREATE DATABASE ") + newestName);
        server.psql(QStringLiteral("CREATE DATABASE ") + olderName);
        auto newest = open(newestName, true);
        ServerSchema::upgrade(*newest);
        ServerSchema::grantTillRole(*newest, "till", "till-secret");
        auto older = open(olderName, true);
        EXPECT_EQ(ServerSchema::upgrade(*older, from), 0);
        ServerSchema::grantTillRole(*older, "till", "till-secret");
        const char* const kRegister = "SELECT ambrel.register_till('A', 'T1', $1)";
        const std::string newestSecret = open(newestName, false)->exec(kRegister, {std::nullopt}).text(0, 0);
        // Before the till's identity, a push named its code; after it, the till's secret.
        std::optional<std::string> olderSecret;
        auto pushBoth = [&](const std::string& batch, const std::string& what, bool numbersToo) {
            auto tillNewest = open(newestName, false);
            auto tillOlder = open(olderName, false);
            const char* push = "SELECT string_agg(pushed_event_id, ',') FROM ambrel.push_events('A', $1, $2::JSONB)";
            EXPECT_EQ(tillNewest->exec(push, {newestSecret, batch}).text(0, 0),
                      tillOlder->exec(push, {olderSecret.value_or("T1"), batch}).text(0, 0))
                << what;
            for (const char* table : kTables)
                EXPECT_EQ(newest->exec(table).text(0, 0), older->exec(table).text(0, 0)) << what << ": " << table;
            if (numbersToo) {
                EXPECT_EQ(newest->exec(kNumbers).text(0, 0), older->exec(kNumbers).text(0, 0)) << what;
            }
        };
        pushBoth(batches[0], "first batch", false);
        pushBoth(batches[1], "second batch", false);
        EXPECT_EQ(ServerSchema::upgrade(*older), from);
        EXPECT_EQ(ServerSchema::versionOf(*older), ServerSchema::kVersion);
        EXPECT_EQ(newest->exec(kNumbers).text(0, 0), older->exec(kNumbers).text(0, 0)) << "filled by the upgrade";
        // Each shop its own id, which a till role granted before the upgrade may read.
        const std::string shopId = open(olderName, false)->exec("SELECT shop_id FROM ambrel.shop").text(0, 0);
        EXPECT_EQ(shopId.size(), 36u);
        EXPECT_NE(shopId, newest->exec("SELECT shop_id FROM ambrel.shop").text(0, 0));
        // The till from before the upgrade is claimed by its first registration, and by no other.
        auto tillOlder = open(olderName, false);
        olderSecret = tillOlder->exec(kRegister, {std::nullopt}).text(0, 0);
        EXPECT_EQ(kindOf([&] { tillOlder->exec(kRegister, {std::nullopt}); }), ServerErrorKind::tillNotRecognized);
        EXPECT_EQ(kindOf([&] { tillOlder->exec(kRegister, {std::string("T1")}); }), ServerErrorKind::tillNotRecognized);
        EXPECT_EQ(tillOlder->exec(kRegister, {olderSecret}).text(0, 0), *olderSecret);
        pushBoth(batches[2], "after the upgrade", true);
        EXPECT_EQ(newest->exec(kTables[1]).text(0, 0), "cake=-4,tea=6.0");
        EXPECT_EQ(newest->exec(kNumbers).text(0, 0),
                  "A/adjustment=1,A/purchase_order=5,A/refund=6,A/sale=10,A/stock_receipt=2");
    }
}
