#include "features/shop_server/data/server/pg_connection.h"

#include "features/shop_server/data/server/server_certificate.h"

#include <dlfcn.h>
#include <libpq-fe.h>
#include <poll.h>

#include <chrono>
#include <cstring>

namespace shop_server {

namespace {

// libpq is loaded with the first connection, not with the program: LDAP, GnuTLS and Kerberos
// come with it, and GnuTLS sets itself up as it loads, which every start of a shop without a
// shop server paid for (about 4 MiB).
// clang-format off
#define AMBREL_LIBPQ_FUNCTIONS(X) \
    X(PQclear)                    \
    X(PQconnectPoll)              \
    X(PQconnectStartParams)       \
    X(PQconnectdbParams)          \
    X(PQconnectionUsedPassword)   \
    X(PQconsumeInput)             \
    X(PQencryptPasswordConn)      \
    X(PQerrorMessage)             \
    X(PQfinish)                   \
    X(PQflush)                    \
    X(PQfreemem)                  \
    X(PQgetResult)                \
    X(PQgetisnull)                \
    X(PQgetlength)                \
    X(PQgetvalue)                 \
    X(PQisBusy)                   \
    X(PQnotifies)                 \
    X(PQntuples)                  \
    X(PQresultErrorField)         \
    X(PQresultErrorMessage)       \
    X(PQresultStatus)             \
    X(PQsendQuery)                \
    X(PQsendQueryParams)          \
    X(PQsocket)                   \
    X(PQsslInUse)                 \
    X(PQstatus)
// clang-format on

struct LibPq {
#define AMBREL_LIBPQ_MEMBER(name) decltype(&::name) name = nullptr;
    AMBREL_LIBPQ_FUNCTIONS(AMBREL_LIBPQ_MEMBER)
#undef AMBREL_LIBPQ_MEMBER
};

// Throws ServerError when the library or one of its functions is missing; the next use tries
// again.
const LibPq& libpq() {
    static const LibPq loaded = [] {
        LibPq api;
        void* library = dlopen("libpq.so.5", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char* why = dlerror();
            throw ServerError(ServerErrorKind::unreachable,
                              std::string("the PostgreSQL client library could not be loaded: ") + (why ? why : ""));
        }
#define AMBREL_LIBPQ_LOAD(name)                                             \
    api.name = reinterpret_cast<decltype(api.name)>(dlsym(library, #name)); \
    if (!api.name) throw ServerError(ServerErrorKind::unreachable, "the PostgreSQL client library lacks " #name);
        AMBREL_LIBPQ_FUNCTIONS(AMBREL_LIBPQ_LOAD)
#undef AMBREL_LIBPQ_LOAD
        return api;
    }();
    return loaded;
}

#undef AMBREL_LIBPQ_FUNCTIONS

std::string errorText(const PGconn* connection) {
    std::string text = connection ? libpq().PQerrorMessage(connection) : "out of memory";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// The server's pg_hba.conf has no line for this connection without TLS, and the connection
// never had TLS (libpq tries it first when the server offers it, and then names that attempt
// too): a server whose lines are all hostssl and that offers this till no TLS. The server
// names the encryption as "SSL off" (PostgreSQL up to 15) or "no encryption" (16 on).
bool refusedWithoutTls(const std::string& message) {
    const auto has = [&](const char* part) { return message.find(part) != std::string::npos; };
    return has("pg_hba.conf") && (has("SSL off") || has("no encryption")) && !has("SSL on") && !has("SSL encryption");
}

}  // namespace

QString ServerAddress::describe() const {
    return QStringLiteral("%1:%2/%3 as %4").arg(host).arg(port).arg(database, user);
}

PgResult::PgResult(pg_result* result) : result_(result, libpq().PQclear) {}

int PgResult::rows() const { return libpq().PQntuples(result_.get()); }

bool PgResult::isNull(int row, int column) const { return libpq().PQgetisnull(result_.get(), row, column) != 0; }

std::string PgResult::text(int row, int column) const {
    return std::string(libpq().PQgetvalue(result_.get(), row, column),
                       static_cast<size_t>(libpq().PQgetlength(result_.get(), row, column)));
}

long long PgResult::integer(int row, int column) const { return std::stoll(text(row, column)); }

PgConnection::PgConnection(pg_conn* connection) : connection_(connection) {}

PgConnection::~PgConnection() { close(); }

std::unique_ptr<PgConnection> PgConnection::open(const ServerAddress& address, int cancel) {
    const std::string host = address.host.toStdString();
    const std::string port = std::to_string(address.port);
    const std::string database = address.database.toStdString();
    const std::string user = address.user.toStdString();
    const std::string password = address.password.toStdString();
    const std::string timeout = std::to_string(address.connectTimeoutSeconds);
    const std::string trusted = address.trustedCertificates.toStdString();
    // A host that names a folder is a local socket, where TLS does not apply.
    const bool socket = address.host.startsWith(QLatin1Char('/'));
    const bool checked = !socket && !trusted.empty();
    if (!socket && address.requireTls && !checked) {
        // Says why a server cannot be used (not found, no TLS) before saying that its
        // certificate is not trusted, without logging in.
        fetchServerCertificate(address, cancel);
        throw ServerError(ServerErrorKind::certificateChanged, "no certificate is trusted for this server");
    }
    const char* tls = socket ? "disable" : !checked ? "prefer" : address.verifyHostName ? "verify-full" : "verify-ca";
    std::vector<const char*> keywords = {"host",
                                         "port",
                                         "dbname",
                                         "user",
                                         "password",
                                         "connect_timeout",
                                         "sslmode",
                                         "keepalives",
                                         "keepalives_idle",
                                         "keepalives_interval",
                                         "keepalives_count",
                                         "application_name",
                                         "client_encoding"};
    std::vector<const char*> values = {
        host.c_str(), port.c_str(), database.c_str(), user.c_str(), password.c_str(), timeout.c_str(), tls, "1", "10",
        "5",          "3",          "ambrel",         "UTF8"};
    if (checked) {
        keywords.push_back("sslrootcert");
        values.push_back(trusted.c_str());
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    PGconn* connection = libpq().PQconnectStartParams(keywords.data(), values.data(), 0);
    complete(connection, address.connectTimeoutSeconds, cancel);
    auto opened = adopt(connection, !socket && (address.requireTls || checked), checked,
                        !socket && !checked && !address.requireTls);
    opened->cancel_ = cancel;
    opened->silenceLimitMs_ = address.silenceLimitSeconds * 1000;
    return opened;
}

void PgConnection::complete(pg_conn* connection, int timeoutSeconds, int cancel) {
    if (!connection || libpq().PQstatus(connection) == CONNECTION_BAD) return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    PostgresPollingStatusType step = PGRES_POLLING_WRITING;
    while (step != PGRES_POLLING_OK && step != PGRES_POLLING_FAILED) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd fds[2] = {
            {libpq().PQsocket(connection), static_cast<short>(step == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0},
            {cancel, POLLIN, 0}};
        const int ready = left.count() > 0 ? ::poll(fds, cancel >= 0 ? 2 : 1, static_cast<int>(left.count())) : 0;
        if (ready == 0 || (cancel >= 0 && (fds[1].revents & POLLIN))) {
            libpq().PQfinish(connection);
            throw ServerError(ServerErrorKind::unreachable, ready == 0 ? "timed out" : "cancelled");
        }
        if (ready < 0) continue;
        step = libpq().PQconnectPoll(connection);
    }
}

std::unique_ptr<PgConnection> PgConnection::openText(const std::string& connection) {
    const char* keywords[] = {"dbname", "application_name", "client_encoding", nullptr};
    const char* values[] = {connection.c_str(), "ambrel", "UTF8", nullptr};
    return adopt(libpq().PQconnectdbParams(keywords, values, 1), false, false);
}

std::unique_ptr<PgConnection> PgConnection::adopt(pg_conn* connection, bool tlsRequired, bool certificateChecked,
                                                  bool plainAttempted) {
    if (connection && libpq().PQstatus(connection) == CONNECTION_OK) {
        return std::unique_ptr<PgConnection>(new PgConnection(connection));
    }
    const std::string message = errorText(connection);
    ServerErrorKind kind = ServerErrorKind::unreachable;
    // libpq gives a failed connection no error code: a server that asked for a password and
    // then closed refused the login; with TLS required, a refusal before any password
    // means the server offers no TLS; a checked certificate refused names it (the handshake
    // comes before any password).
    if (connection && libpq().PQconnectionUsedPassword(connection)) {
        kind = ServerErrorKind::refusedLogin;
    } else if (certificateChecked && message.find("certificate") != std::string::npos) {
        kind = ServerErrorKind::certificateChanged;
    } else if (tlsRequired && message.find("SSL") != std::string::npos) {
        kind = ServerErrorKind::tlsUnavailable;
    } else if (plainAttempted && refusedWithoutTls(message)) {
        kind = ServerErrorKind::encryptionRequired;
    }
    if (connection) libpq().PQfinish(connection);
    throw ServerError(kind, message);
}

PgResult PgConnection::exec(const char* sql, const std::vector<std::optional<std::string>>& parameters) {
    if (!connection_) throw ServerError(ServerErrorKind::unreachable, "not connected");
    std::vector<const char*> values;
    values.reserve(parameters.size());
    for (const auto& value : parameters) values.push_back(value ? value->c_str() : nullptr);
    if (!libpq().PQsendQueryParams(connection_, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                                   nullptr, 0))
        fail();
    return PgResult(answer());
}

void PgConnection::execScript(const char* sql) {
    if (!connection_) throw ServerError(ServerErrorKind::unreachable, "not connected");
    if (!libpq().PQsendQuery(connection_, sql)) fail();
    libpq().PQclear(answer());
}

pg_result* PgConnection::answer() {
    // Waits without blocking in libpq, so that a stop, or a server that went silent, ends the
    // wait: a network that drops packets without a word would otherwise hold the sync for as
    // long as the system retransmits.
    if (libpq().PQflush(connection_) < 0) fail();
    for (;;) {
        if (!libpq().PQconsumeInput(connection_)) fail();
        if (!libpq().PQisBusy(connection_)) break;
        pollfd fds[2] = {{libpq().PQsocket(connection_), POLLIN, 0}, {cancel_, POLLIN, 0}};
        const int ready = ::poll(fds, cancel_ >= 0 ? 2 : 1, silenceLimitMs_);
        if (ready == 0 || (cancel_ >= 0 && (fds[1].revents & POLLIN))) {
            close();
            throw ServerError(ServerErrorKind::unreachable, ready == 0 ? "the server went silent" : "cancelled");
        }
    }
    // Several results come for a script; the first failure, else the last, is the answer.
    const auto failed = [](PGresult* r) {
        return libpq().PQresultStatus(r) != PGRES_COMMAND_OK && libpq().PQresultStatus(r) != PGRES_TUPLES_OK;
    };
    PGresult* kept = nullptr;
    while (PGresult* next = libpq().PQgetResult(connection_)) {
        if (kept && failed(kept)) {
            libpq().PQclear(next);
            continue;
        }
        if (kept) libpq().PQclear(kept);
        kept = next;
    }
    const auto status = kept ? libpq().PQresultStatus(kept) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) fail(kept);
    return kept;
}

void PgConnection::fail(pg_result* result) {
    std::string state;
    std::string message = errorText(connection_);
    if (result) {
        if (const char* code = libpq().PQresultErrorField(result, PG_DIAG_SQLSTATE)) state = code;
        if (const char* text = libpq().PQresultErrorMessage(result); text && *text) message = text;
        libpq().PQclear(result);
    }
    // The server's own refusals carry a code; libpq's (a lost connection) carry none. Class
    // 08 is a connection exception, 57P the server shutting down.
    const bool gone = libpq().PQstatus(connection_) != CONNECTION_OK || state.empty() || state.rfind("08", 0) == 0 ||
                      state.rfind("57P", 0) == 0;
    // The shop server's own refusals of a till (ServerSchema's register_till and push_events).
    ServerErrorKind kind = gone ? ServerErrorKind::unreachable : ServerErrorKind::server;
    if (state == "AMB01") kind = ServerErrorKind::tillCodeTaken;
    if (state == "AMB02") kind = ServerErrorKind::tillNotRecognized;
    throw ServerError(kind, message, state);
}

bool PgConnection::usesTls() const { return connection_ && libpq().PQsslInUse(connection_) == 1; }

bool PgConnection::alive() const { return connection_ && libpq().PQstatus(connection_) == CONNECTION_OK; }

int PgConnection::socket() const { return connection_ ? libpq().PQsocket(connection_) : -1; }

std::vector<std::string> PgConnection::takeNotifications(const char* channel) {
    if (!connection_ || libpq().PQconsumeInput(connection_) == 0 || libpq().PQstatus(connection_) != CONNECTION_OK)
        throw ServerError(ServerErrorKind::unreachable, errorText(connection_));
    std::vector<std::string> payloads;
    while (PGnotify* notice = libpq().PQnotifies(connection_)) {
        if (std::strcmp(notice->relname, channel) == 0) payloads.emplace_back(notice->extra);
        libpq().PQfreemem(notice);
    }
    return payloads;
}

void PgConnection::close() {
    if (connection_) libpq().PQfinish(connection_);
    connection_ = nullptr;
}

std::string PgConnection::encryptPassword(const std::string& password, const std::string& role) {
    char* verifier = libpq().PQencryptPasswordConn(connection_, password.c_str(), role.c_str(), "scram-sha-256");
    if (!verifier) fail();
    std::string text(verifier);
    libpq().PQfreemem(verifier);
    return text;
}

}  // namespace shop_server
