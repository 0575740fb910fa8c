#include "features/shop_server/data/server/pg_connection.h"
#include "support/postgres_test_server.h"

#include <gtest/gtest.h>

using shop_server::PgConnection;
using shop_server::ServerAddress;
using shop_server::ServerError;
using shop_server::ServerErrorKind;

namespace {

ServerAddress adminAddress(const PostgresTestServer& server, const QString& password) {
    ServerAddress address;
    address.host = server.socketFolder();
    address.port = server.port();
    address.database = QStringLiteral("postgres");
    address.user = PostgresTestServer::kAdminUser;
    address.password = password;
    return address;
}

ServerErrorKind kindOf(const ServerAddress& address) {
    try {
        PgConnection::open(address);
    } catch (const ServerError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "connected";
    return ServerErrorKind::server;
}

}  // namespace

TEST(PgConnection, AnswersParametersAsGivenAndRefusesAWrongPasswordAndAStoppedServerByKind) {
    PostgresTestServer server;
    {
        auto connection = PgConnection::open(adminAddress(server, PostgresTestServer::kAdminPassword));
        // A value that would break SQL if it were pasted into the text arrives unchanged.
        const std::string tricky = "x'); DROP TABLE t; --";
        const auto result = connection->exec("SELECT $1::TEXT, $2::BIGINT + 1, $3::TEXT IS NULL",
                                             {tricky, std::string("41"), std::nullopt});
        ASSERT_EQ(result.rows(), 1);
        EXPECT_EQ(result.text(0, 0), tricky);
        EXPECT_EQ(result.integer(0, 1), 42);
        EXPECT_EQ(result.text(0, 2), "t");
        try {
            connection->exec("SELECT * FROM no_such_table");
            ADD_FAILURE() << "a missing table was read";
        } catch (const ServerError& error) {
            EXPECT_EQ(error.kind(), ServerErrorKind::server);
            EXPECT_EQ(error.sqlState(), "42P01");
        }
        EXPECT_TRUE(connection->alive());
    }

    EXPECT_EQ(kindOf(adminAddress(server, QStringLiteral("wrong"))), ServerErrorKind::refusedLogin);

    auto survivor = PgConnection::open(adminAddress(server, PostgresTestServer::kAdminPassword));
    server.stop(true);
    EXPECT_EQ(kindOf(adminAddress(server, PostgresTestServer::kAdminPassword)), ServerErrorKind::unreachable);
    try {
        survivor->exec("SELECT 1");
        ADD_FAILURE() << "a stopped server answered";
    } catch (const ServerError& error) {
        EXPECT_EQ(error.kind(), ServerErrorKind::unreachable) << error.what() << " " << error.sqlState();
    }

    server.start();
    auto again = PgConnection::open(adminAddress(server, PostgresTestServer::kAdminPassword));
    EXPECT_EQ(again->exec("SELECT 1").text(0, 0), "1");
}

TEST(PgConnection, AServerWithoutTlsIsRefusedWhenTlsIsRequiredAndUsedPlainOtherwise) {
    PostgresTestServer server;
    auto address = adminAddress(server, PostgresTestServer::kAdminPassword);
    address.host = QStringLiteral("127.0.0.1");
    auto plain = PgConnection::open(address);
    EXPECT_FALSE(plain->usesTls());
    address.requireTls = true;
    EXPECT_EQ(kindOf(address), ServerErrorKind::tlsUnavailable);
}

TEST(PgConnection, TlsIsUsedWhenTheServerOffersIt) {
    PostgresTestServer server;
    server.offerTls();
    auto address = adminAddress(server, PostgresTestServer::kAdminPassword);
    address.host = QStringLiteral("127.0.0.1");
    for (const bool required : {false, true}) {
        address.requireTls = required;
        auto connection = PgConnection::open(address);
        EXPECT_TRUE(connection->usesTls()) << required;
        EXPECT_EQ(connection->exec("SELECT ssl::TEXT FROM pg_stat_ssl WHERE pid = pg_backend_pid()").text(0, 0),
                  "true");
    }
}
