#include "features/shop_server/data/server/pg_connection.h"
#include "features/shop_server/data/server/server_certificate.h"
#include "support/postgres_test_server.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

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

void writeText(const QString& path, const std::string& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.data(), static_cast<qint64>(text.size()));
}

QString readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// What the server's administrator reads: "sha256 Fingerprint=AB:CD:…".
std::string opensslFingerprint(const QString& certificate) {
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("x509"), QStringLiteral("-noout"), QStringLiteral("-fingerprint"),
                   QStringLiteral("-sha256"), QStringLiteral("-in"), certificate});
    EXPECT_TRUE(openssl.waitForFinished(-1));
    const QString printed = QString::fromUtf8(openssl.readAllStandardOutput()).trimmed();
    return printed.section(QLatin1Char('='), 1).toStdString();
}

void expectProbeRefused(const ServerAddress& address, ServerErrorKind kind) {
    try {
        shop_server::fetchServerCertificate(address);
        ADD_FAILURE() << "a certificate was read";
    } catch (const ServerError& error) {
        EXPECT_EQ(error.kind(), kind) << error.what();
    }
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

// "Require an encrypted connection" means checked: TLS with the certificate the till trusts,
// and nothing sent to a server whose certificate the till has nothing to check against.
TEST(PgConnection, TlsIsUsedWhenTheServerOffersItAndCheckedWhenRequired) {
    PostgresTestServer server;
    server.offerTls();
    auto address = adminAddress(server, PostgresTestServer::kAdminPassword);
    address.host = QStringLiteral("127.0.0.1");
    for (const bool required : {false, true}) {
        address.requireTls = required;
        address.trustedCertificates = required ? server.certificateFile() : QString();
        auto connection = PgConnection::open(address);
        EXPECT_TRUE(connection->usesTls()) << required;
        EXPECT_EQ(connection->exec("SELECT ssl::TEXT FROM pg_stat_ssl WHERE pid = pg_backend_pid()").text(0, 0),
                  "true");
    }
    address.trustedCertificates.clear();
    EXPECT_EQ(kindOf(address), ServerErrorKind::certificateChanged);
}

// The certificate read at join is pinned: the till connects to the server that presents it,
// and refuses the same server address presenting another (a self-signed one for another name,
// as a machine put in its place would), whether or not TLS is required; a pinned till never
// falls back to a server without TLS.
TEST(PgConnection, APinnedCertificateIsTheOnlyOneAccepted) {
    PostgresTestServer server;
    server.offerTls();
    QTemporaryDir dir;
    auto address = adminAddress(server, PostgresTestServer::kAdminPassword);
    address.host = QStringLiteral("127.0.0.1");
    const shop_server::ServerCertificate presented = shop_server::fetchServerCertificate(address);
    const QString pinned = dir.filePath(QStringLiteral("pinned.pem"));
    writeText(pinned, presented.pem);
    address.trustedCertificates = pinned;
    for (const bool required : {false, true}) {
        address.requireTls = required;
        EXPECT_TRUE(PgConnection::open(address)->usesTls()) << required;
    }

    server.offerTls(QStringLiteral("shop-server.example"));
    for (const bool required : {false, true}) {
        address.requireTls = required;
        EXPECT_EQ(kindOf(address), ServerErrorKind::certificateChanged) << required;
    }

    PostgresTestServer plain;
    address.port = plain.port();
    for (const bool required : {false, true}) {
        address.requireTls = required;
        EXPECT_EQ(kindOf(address), ServerErrorKind::tlsUnavailable) << required;
    }
}

// The probe takes the certificate the server presents, as the administrator reads it with
// openssl, without logging in; a server without TLS or without a listener says so.
TEST(ServerCertificate, TheProbeReadsTheCertificateTheServerPresents) {
    PostgresTestServer server;
    auto address = adminAddress(server, QStringLiteral("never sent"));
    address.host = QStringLiteral("127.0.0.1");
    expectProbeRefused(address, ServerErrorKind::tlsUnavailable);

    server.offerTls();
    const auto selfSigned = shop_server::fetchServerCertificate(address);
    EXPECT_EQ(selfSigned.fingerprint, opensslFingerprint(server.certificateFile()));
    EXPECT_EQ(QString::fromStdString(selfSigned.pem), readText(server.certificateFile()));
    EXPECT_TRUE(selfSigned.selfSigned);

    server.offerTls(QStringLiteral("localhost"), true);
    const auto signedByAuthority = shop_server::fetchServerCertificate(address);
    EXPECT_EQ(signedByAuthority.fingerprint, opensslFingerprint(server.certificateFile()));
    EXPECT_NE(signedByAuthority.fingerprint, selfSigned.fingerprint);
    EXPECT_FALSE(signedByAuthority.selfSigned);

    server.stop();
    expectProbeRefused(address, ServerErrorKind::unreachable);
}

// With the shop's CA file the certificate must be signed by it and name the address the till
// connects to.
TEST(PgConnection, TheShopsAuthorityChecksTheServersNameToo) {
    PostgresTestServer server;
    server.offerTls(QStringLiteral("127.0.0.1"), true);
    auto address = adminAddress(server, PostgresTestServer::kAdminPassword);
    address.host = QStringLiteral("127.0.0.1");
    address.requireTls = true;
    address.trustedCertificates = server.authorityFile();
    address.verifyHostName = true;
    EXPECT_TRUE(PgConnection::open(address)->usesTls());

    server.offerTls(QStringLiteral("shop-server.example"), true);
    EXPECT_EQ(kindOf(address), ServerErrorKind::certificateChanged);

    // Signed by itself rather than by the shop's authority.
    server.offerTls(QStringLiteral("127.0.0.1"));
    EXPECT_EQ(kindOf(address), ServerErrorKind::certificateChanged);
}
