#include "features/shop_server/data/server/server_schema.h"
#include "support/postgres_test_server.h"

#include <gtest/gtest.h>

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
    static std::string pushOne(PgConnection& connection, const std::string& eventId, const std::string& payload) {
        const std::string batch = R"([{"event_id":")" + eventId +
                                  R"(","till_id":"A","till_seq":1,"kind":"sale.upsert",)" +
                                  R"("local_time":"2026-01-01T10:00:00+00:00","payload":)" + payload + "}]";
        return connection.exec("SELECT pushed_server_seq FROM ambrel.push_events('A', 'T1', $1::JSONB)", {batch})
            .text(0, 0);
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
    const std::string payload =
        R"("{\"entity\":\"sale\",\"op\":\"upsert\",\"uid\":\"s1\",\"state\":{\"number\":\"T1-000007\"},)"
        R"(\"movements\":[{\"product\":\"p1\",\"delta\":\"-2\"},{\"product\":\"p1\",\"delta\":\"-1.5\"}]}")";
    const std::string first = pushOne(*tillConnection, "e1", payload);
    EXPECT_EQ(pushOne(*tillConnection, "e1", payload), first) << "a repeated event keeps its number";
    EXPECT_EQ(tillConnection->exec("SELECT quantity::TEXT FROM ambrel.product_stock WHERE product = 'p1'").text(0, 0),
              "-3.5");
    EXPECT_EQ(tillConnection->exec("SELECT count(*) FROM ambrel.events").text(0, 0), "1");
    EXPECT_EQ(tillConnection->exec("SELECT highest FROM ambrel.till_numbers WHERE till_id = 'A'").text(0, 0), "7");

    for (const char* write : {"INSERT INTO ambrel.events (event_id, till_id, till_seq, kind, payload, local_time) "
                              "VALUES ('x', 'A', 9, 'k', '{}', 't')",
                              "UPDATE ambrel.product_stock SET quantity = 100", "DELETE FROM ambrel.events",
                              "CREATE TABLE public.mine (x INT)", "SELECT ambrel.grant_till_role('till', 'x')"}) {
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
