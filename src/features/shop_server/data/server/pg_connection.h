#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct pg_conn;
struct pg_result;

namespace shop_server {

// Why the shop server could not be used. The screen chooses its message from the kind, never
// from the words of libpq's message (which follow the server's language).
enum class ServerErrorKind {
    unreachable,     // no connection, or it was lost
    refusedLogin,    // the server asked for a password and refused the one given
    tlsUnavailable,  // TLS is required and the server does not offer it
    // The server accepts only TLS from this till and the connection had none.
    encryptionRequired,
    notSetUp,           // the database has no shop server schema
    schemaNewer,        // the server's schema is newer than this program knows
    schemaOlder,        // the server's schema needs the set-up command of this version
    server,             // the server refused a statement
    tillCodeTaken,      // another till of the shop holds this till code
    tillNotRecognized,  // the server knows this till by another credential
    // The server's certificate is not the one this till trusts: not the certificate pinned at
    // join (it changed, or this is another server), not signed by the shop's CA for this
    // name; or the till requires TLS and trusts no certificate yet.
    certificateChanged,
};

class ServerError : public std::runtime_error {
public:
    ServerError(ServerErrorKind kind, const std::string& message, std::string sqlState = {})
        : std::runtime_error(message), kind_(kind), sqlState_(std::move(sqlState)) {}
    ServerErrorKind kind() const { return kind_; }
    const std::string& sqlState() const { return sqlState_; }

private:
    ServerErrorKind kind_;
    std::string sqlState_;
};

// Where a till finds its shop server. The password never goes into a log or a message.
struct ServerAddress {
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString password;
    bool requireTls = false;
    int connectTimeoutSeconds = 10;
    // A statement whose server says nothing for this long is given up with its connection.
    int silenceLimitSeconds = 120;
    // The certificate file the server's must chain to (libpq's sslrootcert): the server's own,
    // pinned at join (sslmode=verify-ca), or the shop's CA file (verify-full: the certificate
    // must also name the host). Set, the connection is TLS and checked or refused.
    QString trustedCertificates = {};
    bool verifyHostName = false;

    bool operator==(const ServerAddress&) const = default;
    // host:port/database as user, for logs.
    QString describe() const;
};

// One statement's answer; owns the PGresult.
class PgResult {
public:
    explicit PgResult(pg_result* result);
    int rows() const;
    bool isNull(int row, int column) const;
    std::string text(int row, int column) const;
    long long integer(int row, int column) const;

private:
    std::shared_ptr<pg_result> result_;
};

// A libpq connection used by one thread at a time. Every statement takes its values as
// parameters (PQexecParams); only fixed SQL texts of the program go through execScript.
class PgConnection {
public:
    // Connects: TLS checked against the address's trusted certificates when it has them;
    // else refused when it requires TLS (nothing is sent to a server it cannot check); else
    // TLS when the server offers it.
    // Gives up, on connecting and on every statement later, when `cancel` (a file descriptor)
    // becomes readable. Throws ServerError.
    static std::unique_ptr<PgConnection> open(const ServerAddress& address, int cancel = -1);
    // Connects with a libpq connection text as given on the command line (the shop
    // server's set-up, run by its administrator).
    static std::unique_ptr<PgConnection> openText(const std::string& connection);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    PgResult exec(const char* sql, const std::vector<std::optional<std::string>>& parameters = {});
    // Several statements of the program's own text without values.
    void execScript(const char* sql);

    bool usesTls() const;
    bool alive() const;
    // The socket to wait on for notifications.
    int socket() const;
    // Reads what arrived on the socket and answers the payloads of the notifications on
    // `channel` that came; throws ServerError when the connection was lost.
    std::vector<std::string> takeNotifications(const char* channel);
    // Cuts the connection (tests cut it where a network would).
    void close();
    // The password as the server stores it (a SCRAM verifier), computed here so the clear
    // text never reaches the server's logs.
    std::string encryptPassword(const std::string& password, const std::string& role);

private:
    explicit PgConnection(pg_conn* connection);
    // plainAttempted: libpq may have connected without TLS, over the network.
    static std::unique_ptr<PgConnection> adopt(pg_conn* connection, bool tlsRequired, bool certificateChecked,
                                               bool plainAttempted = false);
    // Completes a started connection without blocking past the deadline or a cancel.
    static void complete(pg_conn* connection, int timeoutSeconds, int cancel);
    [[noreturn]] void fail(pg_result* result = nullptr);
    pg_result* answer();

    pg_conn* connection_;
    int cancel_ = -1;
    int silenceLimitMs_ = -1;
};

}  // namespace shop_server
