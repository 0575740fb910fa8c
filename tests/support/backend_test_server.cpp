#include "support/backend_test_server.h"
#include "support/test_env.h"

#include <httplib.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QUuid>

#include <sys/socket.h>

#include <netinet/in.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <random>
#include <regex>
#include <set>
#include <stdexcept>
#include <thread>
#include <variant>

using Json = nlohmann::ordered_json;
using Clock = std::chrono::system_clock;

namespace {

// ---- tables ----------------------------------------------------------------------------

enum class ColumnType { uuid, text, boolean, timestamptz };

struct Column {
    std::string name;
    ColumnType type;
    bool generated = false;  // filled when an insert leaves it out: a new uuid or the time
};

struct TableSchema {
    std::string name;
    std::vector<Column> columns;
    const Column* column(const std::string& name) const {
        for (const auto& c : columns)
            if (c.name == name) return &c;
        return nullptr;
    }
};

const std::vector<TableSchema>& schemas() {
    static const std::vector<TableSchema> tables{
        {"users",
         {{"id", ColumnType::uuid, true},
          {"email", ColumnType::text},
          {"created_at", ColumnType::timestamptz, true},
          {"updated_at", ColumnType::timestamptz, true}}},
        {"stores",
         {{"id", ColumnType::uuid, true},
          {"owner_id", ColumnType::uuid},
          {"name", ColumnType::text},
          {"phone", ColumnType::text},
          {"address", ColumnType::text},
          {"logo_url", ColumnType::text},
          {"currency_code", ColumnType::text},
          {"timezone", ColumnType::text},
          {"is_active", ColumnType::boolean},
          {"created_at", ColumnType::timestamptz, true},
          {"updated_at", ColumnType::timestamptz, true}}},
        {"app_versions",
         {{"id", ColumnType::uuid, true},
          {"platform", ColumnType::text},
          {"latest_version", ColumnType::text},
          {"minimum_version", ColumnType::text},
          {"force_update", ColumnType::boolean},
          {"download_url", ColumnType::text},
          {"release_notes", ColumnType::text},
          {"is_active", ColumnType::boolean},
          {"created_at", ColumnType::timestamptz, true}}},
    };
    return tables;
}

const TableSchema* schemaOf(const std::string& table) {
    for (const auto& schema : schemas())
        if (schema.name == table) return &schema;
    return nullptr;
}

// An error answer of the REST interface, as PostgREST shapes it.
struct RestFailure {
    int status;
    std::string code;
    std::string message;
    std::string details;
};

bool isUuid(const std::string& text) {
    static const std::regex pattern("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$");
    return std::regex_match(text, pattern);
}

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The value as the column stores it; throws RestFailure for what the database refuses.
Json columnValue(const Column& column, const Json& value) {
    if (value.is_null()) return value;
    const std::string text = value.is_string() ? value.get<std::string>() : value.dump();
    switch (column.type) {
    case ColumnType::uuid:
        if (!value.is_string() || !isUuid(text))
            throw RestFailure{400, "22P02", "invalid input syntax for type uuid: \"" + text + "\"", {}};
        return lowered(text);
    case ColumnType::text: return text;
    case ColumnType::boolean:
        if (value.is_boolean()) return value;
        if (value.is_string() && (lowered(text) == "true" || lowered(text) == "t")) return true;
        if (value.is_string() && (lowered(text) == "false" || lowered(text) == "f")) return false;
        throw RestFailure{400, "22P02", "invalid input syntax for type boolean: \"" + text + "\"", {}};
    case ColumnType::timestamptz: {
        static const std::regex pattern(
            R"(^\d{4}-\d{2}-\d{2}([T ]\d{2}:\d{2}(:\d{2}(\.\d{1,6})?)?)?(Z|[+-]\d{2}(:?\d{2})?)?$)");
        if (!value.is_string() || !std::regex_match(text, pattern))
            throw RestFailure{
                400, "22007", "invalid input syntax for type timestamp with time zone: \"" + text + "\"", {}};
        return text;
    }
    }
    return value;
}

// The text a filter value is compared with.
std::string comparable(const Json& value) {
    if (value.is_null()) return "\x01null";
    if (value.is_string()) return value.get<std::string>();
    if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
    return value.dump();
}

// ---- auth ------------------------------------------------------------------------------

struct AuthUser {
    std::string id;
    std::string email;
    std::string password;
    std::optional<std::string> confirmedAt;
    Json metadata = Json::object();
    std::string createdAt;
    std::optional<std::string> lastSignInAt;
    std::optional<Clock::time_point> lastEmailAt;
};

struct FlowState {
    std::string userId;
    std::string challenge;
    std::string kind;  // "signup" or "recovery"
};

struct AuthSession {
    std::string userId;
    bool revoked = false;
};

// What a fault answers: a fault kind, or the service's error with this status and code.
struct FaultRule {
    std::string method;  // "" for any
    std::string prefix;
    BackendTestServer::Fault fault = BackendTestServer::Fault::none;
    int status = 0;  // > 0: answer this error instead
    std::string code;
    std::string message;
    std::optional<std::string> retryAfter;
};

// Closes this server's end of the connection from remotePort at once, so that the client
// gets no answer at all. The handler runs on the thread that owns the connection, so its
// socket stays open while it is looked for.
void dropConnection(int serverPort, int remotePort) {
    auto portOf = [](const sockaddr_storage& address) {
        return address.ss_family == AF_INET ? ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port) : -1;
    };
    for (int fd = 0; fd < 4096; ++fd) {
        sockaddr_storage local{}, peer{};
        socklen_t localSize = sizeof local, peerSize = sizeof peer;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0 || portOf(local) != serverPort)
            continue;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0 || portOf(peer) != remotePort) continue;
        shutdown(fd, SHUT_RDWR);
        return;
    }
}

struct RefreshToken {
    std::string sessionId;
    bool revoked = false;
    Clock::time_point revokedAt{};
};

std::string randomToken(std::size_t length) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937_64 engine{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof(alphabet) - 2);
    std::string token;
    for (std::size_t i = 0; i < length; ++i) token.push_back(alphabet[pick(engine)]);
    return token;
}

std::string uuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(); }

std::string base64Url(const QByteArray& bytes) {
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString();
}

std::string s256(const std::string& verifier) {
    return base64Url(QCryptographicHash::hash(QByteArray::fromStdString(verifier), QCryptographicHash::Sha256));
}

std::string authTimestamp(Clock::time_point at) {
    std::string text = BackendTestServer::timestamp(at);
    return text.substr(0, text.size() - 6) + "Z";
}

std::int64_t epochSeconds(Clock::time_point at) {
    return std::chrono::duration_cast<std::chrono::seconds>(at.time_since_epoch()).count();
}

void sendJson(httplib::Response& res, int status, const Json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

constexpr const char* kApiVersionHeader = "X-Supabase-Api-Version";

// The auth service's error body: the older shape, or {"code", "message"} for a client that
// names the API version it speaks (echoed back).
void authFailure(const httplib::Request& req, httplib::Response& res, int status, const std::string& code,
                 const std::string& message, Json extra = Json::object()) {
    Json body;
    const std::string version = req.get_header_value(kApiVersionHeader);
    if (version == "2024-01-01") {
        res.set_header(kApiVersionHeader, version);
        body = Json{{"code", code}, {"message", message}};
    } else {
        body = Json{{"code", status}, {"error_code", code}, {"msg", message}};
    }
    for (auto& [key, value] : extra.items()) body[key] = value;
    sendJson(res, status, body);
}

void restFailure(httplib::Response& res, const RestFailure& failure) {
    sendJson(res, failure.status,
             Json{{"code", failure.code},
                  {"details", failure.details.empty() ? Json(nullptr) : Json(failure.details)},
                  {"hint", nullptr},
                  {"message", failure.message}});
}

}  // namespace

struct BackendTestServer::State {
    httplib::Server server;
    std::thread thread;

    mutable std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;

    std::vector<FaultRule> faults;
    int port = 0;
    std::chrono::milliseconds slowDelay{30000};
    Clock::duration clockOffset{};

    std::map<std::string, AuthUser> users;  // by e-mail
    std::map<std::string, AuthSession> sessions;
    std::map<std::string, RefreshToken> refreshTokens;
    std::map<std::string, FlowState> flows;                           // auth code -> flow
    std::map<std::string, std::pair<std::string, std::string>> otps;  // e-mail -> (code, type)
    std::vector<SentEmail> mailbox;
    int tokenLifetime = 3600;
    std::chrono::seconds reuseInterval{10};
    std::chrono::seconds emailInterval{60};
    bool autoConfirm = false;
    bool sessionsForUnconfirmed = false;
    const QByteArray jwtSecret = QByteArray::fromStdString(randomToken(48));

    std::map<std::string, std::vector<Json>> tables;
    std::vector<RecordedRequest> recorded;

    // ---- helpers, called with the mutex held ----
    Clock::time_point now() const { return Clock::now() + clockOffset; }

    AuthUser* userById(const std::string& id) {
        for (auto& [email, user] : users)
            if (user.id == id) return &user;
        return nullptr;
    }

    Json userJson(const AuthUser& user) const {
        const Json identity{{"identity_id", uuid()},
                            {"id", user.id},
                            {"user_id", user.id},
                            {"identity_data", Json{{"email", user.email},
                                                   {"email_verified", user.confirmedAt.has_value()},
                                                   {"phone_verified", false},
                                                   {"sub", user.id}}},
                            {"provider", "email"},
                            {"last_sign_in_at", user.createdAt},
                            {"created_at", user.createdAt},
                            {"updated_at", user.createdAt},
                            {"email", user.email}};
        const Json confirmed = user.confirmedAt ? Json(*user.confirmedAt) : Json(nullptr);
        Json json{{"id", user.id},
                  {"aud", "authenticated"},
                  {"role", "authenticated"},
                  {"email", user.email},
                  {"email_confirmed_at", confirmed},
                  {"phone", ""},
                  {"confirmed_at", confirmed},
                  {"last_sign_in_at", user.lastSignInAt ? Json(*user.lastSignInAt) : Json(nullptr)},
                  {"app_metadata", Json{{"provider", "email"}, {"providers", Json::array({"email"})}}},
                  {"user_metadata", user.metadata},
                  {"identities", Json::array({identity})},
                  {"created_at", user.createdAt},
                  {"updated_at", user.createdAt},
                  {"is_anonymous", false}};
        return json;
    }

    // The answer to a sign-up of an address that is already confirmed: a user that looks
    // new, without identities or session, so that nobody learns the address is taken.
    Json obfuscatedUserJson(const std::string& email, const Json& metadata) const {
        const std::string at = authTimestamp(now());
        return Json{{"id", uuid()},
                    {"aud", "authenticated"},
                    {"role", "authenticated"},
                    {"email", email},
                    {"phone", ""},
                    {"confirmation_sent_at", at},
                    {"app_metadata", Json{{"provider", "email"}, {"providers", Json::array({"email"})}}},
                    {"user_metadata", metadata},
                    {"identities", Json::array()},
                    {"created_at", at},
                    {"updated_at", at},
                    {"is_anonymous", false}};
    }

    std::string signJwt(const Json& claims) const {
        const std::string header = base64Url(QByteArray(R"({"alg":"HS256","typ":"JWT"})"));
        const std::string payload = base64Url(QByteArray::fromStdString(claims.dump()));
        const std::string signingInput = header + "." + payload;
        const QByteArray signature = QMessageAuthenticationCode::hash(QByteArray::fromStdString(signingInput),
                                                                      jwtSecret, QCryptographicHash::Sha256);
        return signingInput + "." + base64Url(signature);
    }

    // The claims of a well-signed token; an error text ("malformed", "expired") otherwise.
    std::variant<Json, std::string> verifyJwt(const std::string& token) const {
        const auto firstDot = token.find('.');
        const auto secondDot = firstDot == std::string::npos ? firstDot : token.find('.', firstDot + 1);
        if (secondDot == std::string::npos || token.find('.', secondDot + 1) != std::string::npos)
            return std::string("malformed");
        const QByteArray expected = QMessageAuthenticationCode::hash(
            QByteArray::fromStdString(token.substr(0, secondDot)), jwtSecret, QCryptographicHash::Sha256);
        if (base64Url(expected) != token.substr(secondDot + 1)) return std::string("malformed");
        const QByteArray payload =
            QByteArray::fromBase64(QByteArray::fromStdString(token.substr(firstDot + 1, secondDot - firstDot - 1)),
                                   QByteArray::Base64UrlEncoding);
        Json claims = Json::parse(payload.toStdString(), nullptr, false);
        if (!claims.is_object() || !claims.contains("exp") || !claims.at("exp").is_number())
            return std::string("malformed");
        if (claims.at("exp").get<std::int64_t>() <= epochSeconds(now())) return std::string("expired");
        return claims;
    }

    std::string issueAccessToken(const AuthUser& user, const std::string& sessionId) const {
        const auto at = now();
        return signJwt(Json{{"aud", "authenticated"},
                            {"exp", epochSeconds(at) + tokenLifetime},
                            {"iat", epochSeconds(at)},
                            {"sub", user.id},
                            {"email", user.email},
                            {"phone", ""},
                            {"role", "authenticated"},
                            {"session_id", sessionId},
                            {"is_anonymous", false}});
    }

    Json sessionJson(const AuthUser& user, const std::string& sessionId, const std::string& refresh) const {
        const auto expiresAt = epochSeconds(now()) + tokenLifetime;
        return Json{{"access_token", issueAccessToken(user, sessionId)},
                    {"token_type", "bearer"},
                    {"expires_in", tokenLifetime},
                    {"expires_at", expiresAt},
                    {"refresh_token", refresh},
                    {"user", userJson(user)}};
    }

    Json startSession(AuthUser& user) {
        const std::string sessionId = uuid();
        sessions[sessionId] = AuthSession{user.id};
        const std::string refresh = randomToken(24);
        refreshTokens[refresh] = RefreshToken{sessionId};
        user.lastSignInAt = authTimestamp(now());
        return sessionJson(user, sessionId, refresh);
    }

    void revokeSession(const std::string& sessionId) {
        sessions.erase(sessionId);
        std::erase_if(refreshTokens, [&](const auto& entry) { return entry.second.sessionId == sessionId; });
    }

    // The user and session of a bearer token at the auth service, or the answer given.
    std::optional<std::pair<AuthUser*, std::string>> authenticate(const httplib::Request& req, httplib::Response& res) {
        const std::string header = req.get_header_value("Authorization");
        const std::string token = header.rfind("Bearer ", 0) == 0 ? header.substr(7) : std::string();
        const auto verified = verifyJwt(token);
        if (const auto* problem = std::get_if<std::string>(&verified)) {
            authFailure(
                req, res, 403, "bad_jwt",
                *problem == "expired"
                    ? "invalid JWT: unable to parse or verify signature, token has invalid claims: token is expired"
                    : "invalid JWT: unable to parse or verify signature, token is malformed");
            return std::nullopt;
        }
        const Json& claims = std::get<Json>(verified);
        const std::string sessionId = claims.value("session_id", std::string());
        if (!sessions.contains(sessionId)) {
            authFailure(req, res, 403, "session_not_found", "Session from session_id claim in JWT does not exist");
            return std::nullopt;
        }
        AuthUser* user = userById(claims.value("sub", std::string()));
        if (!user) {
            authFailure(req, res, 403, "user_not_found", "User from sub claim in JWT does not exist");
            return std::nullopt;
        }
        return std::pair{user, sessionId};
    }

    // Answers false (and the 429) when the address had an e-mail too recently.
    bool mayEmail(const httplib::Request& req, httplib::Response& res, AuthUser& user) {
        const auto at = now();
        if (user.lastEmailAt && at - *user.lastEmailAt < emailInterval) {
            const auto wait =
                std::chrono::duration_cast<std::chrono::seconds>(emailInterval - (at - *user.lastEmailAt));
            authFailure(
                req, res, 429, "over_email_send_rate_limit",
                "For security purposes, you can only request this after " + std::to_string(wait.count()) + " seconds.");
            return false;
        }
        return true;
    }

    void sendEmail(AuthUser& user, const std::string& type, const std::string& redirect, const std::string& code) {
        static std::mt19937 engine{std::random_device{}()};
        const std::string otp = std::to_string(std::uniform_int_distribution<int>(100000, 999999)(engine));
        otps[user.email] = {otp, type};
        std::string link = redirect.empty() ? "http://127.0.0.1/" : redirect;
        if (!code.empty()) link += (link.find('?') == std::string::npos ? "?code=" : "&code=") + code;
        mailbox.push_back(SentEmail{user.email, type, link, otp});
        user.lastEmailAt = now();
    }

    std::string startFlow(const Json& body, const AuthUser& user, const std::string& kind) {
        if (!body.contains("code_challenge")) return {};
        const std::string code = uuid();
        flows[code] = FlowState{user.id, body.value("code_challenge", std::string()), kind};
        return code;
    }

    // ---- REST helpers ----
    // The row as stored: the table's columns in order, defaults for the generated ones.
    Json storedRow(const TableSchema& schema, const Json& given) const {
        if (!given.is_object()) throw RestFailure{400, "PGRST102", "Empty or invalid json", {}};
        for (const auto& [key, value] : given.items())
            if (!schema.column(key))
                throw RestFailure{
                    400,
                    "PGRST204",
                    "Could not find the '" + key + "' column of '" + schema.name + "' in the schema cache",
                    {}};
        Json row = Json::object();
        for (const auto& column : schema.columns) {
            auto it = given.find(column.name);
            if (it != given.end()) {
                row[column.name] = columnValue(column, *it);
            } else if (column.generated) {
                row[column.name] = column.type == ColumnType::uuid ? Json(uuid()) : Json(timestamp(now()));
            } else {
                row[column.name] = nullptr;
            }
        }
        return row;
    }

    // Answers false when the request was answered here (wrong key or a fault).
    bool admit(const httplib::Request& req, httplib::Response& res) {
        FaultRule fault;
        {
            std::lock_guard lock(mutex);
            RecordedRequest entry{req.method, req.path, req.target, {}, {}, req.body};
            for (const auto& [key, value] : req.params) entry.params.emplace(key, value);
            for (const char* name : {"apikey", "Authorization", "Prefer", "Content-Type", "Accept", kApiVersionHeader})
                if (req.has_header(name)) entry.headers[name] = req.get_header_value(name);
            recorded.push_back(std::move(entry));
            fault = faultFor(req);
        }
        if (req.get_header_value("apikey") != kApiKey) {
            sendJson(res, 401, Json{{"message", "Invalid API key"}, {"hint", "Double check the apikey header."}});
            return false;
        }
        if (fault.status > 0) {
            if (fault.retryAfter) res.set_header("Retry-After", *fault.retryAfter);
            if (req.path.rfind("/auth/", 0) == 0) {
                authFailure(req, res, fault.status, fault.code, fault.message);
            } else {
                restFailure(res, RestFailure{fault.status, fault.code, fault.message, {}});
            }
            return false;
        }
        switch (fault.fault) {
        case Fault::none: return true;
        case Fault::slow: {
            std::unique_lock lock(mutex);
            wake.wait_for(lock, slowDelay, [this] { return stopping; });
            return true;
        }
        case Fault::serverError:
            sendJson(res, 500,
                     Json{{"code", 500},
                          {"error_code", "unexpected_failure"},
                          {"msg", "Internal server error"},
                          {"message", "Internal server error"}});
            return false;
        case Fault::malformed:
            res.status = 200;
            res.set_content("{\"rows\": [ <html>", "application/json");
            return false;
        case Fault::dropped: dropConnection(port, req.remote_port); return false;
        }
        return true;
    }

    FaultRule faultFor(const httplib::Request& req) const {
        for (auto it = faults.rbegin(); it != faults.rend(); ++it) {
            const std::string& compared = it->prefix.find('?') == std::string::npos ? req.path : req.target;
            if ((it->method.empty() || it->method == req.method) && compared.rfind(it->prefix, 0) == 0) return *it;
        }
        return {};
    }

    void putFault(FaultRule rule) {
        std::erase_if(
            faults, [&](const FaultRule& entry) { return entry.prefix == rule.prefix && entry.method == rule.method; });
        // A narrower "none" stays, to exempt its requests from a broader fault.
        if (rule.fault != Fault::none || rule.status > 0 || !rule.prefix.empty() || !rule.method.empty())
            faults.push_back(std::move(rule));
    }
};

BackendTestServer::BackendTestServer() : state_(std::make_unique<State>()) {
    State& s = *state_;
    for (const auto& schema : schemas()) s.tables[schema.name];

    s.server.set_keep_alive_max_count(1);
    s.server.set_read_timeout(std::chrono::seconds(5));
    s.server.set_write_timeout(std::chrono::seconds(5));

    // Every route goes through admit(): it records the request, checks the key and plays
    // the configured fault.
    auto route = [&s](httplib::Server::Handler handler) {
        return [&s, handler](const httplib::Request& req, httplib::Response& res) {
            if (s.admit(req, res)) handler(req, res);
        };
    };

    // ---- authentication service ----
    s.server.Post(
        "/auth/v1/token", route([&s](const httplib::Request& req, httplib::Response& res) {
            const Json body = Json::parse(req.body, nullptr, false);
            if (!body.is_object())
                return authFailure(req, res, 400, "bad_json", "Could not parse request body as JSON");
            const std::string grant = req.get_param_value("grant_type");
            std::lock_guard lock(s.mutex);
            if (grant == "password") {
                auto it = s.users.find(body.value("email", std::string()));
                if (it == s.users.end() || it->second.password != body.value("password", std::string()))
                    return authFailure(req, res, 400, "invalid_credentials", "Invalid login credentials");
                if (!it->second.confirmedAt && !s.sessionsForUnconfirmed)
                    return authFailure(req, res, 400, "email_not_confirmed", "Email not confirmed");
                return sendJson(res, 200, s.startSession(it->second));
            }
            if (grant == "refresh_token") {
                const std::string presented = body.value("refresh_token", std::string());
                auto it = s.refreshTokens.find(presented);
                if (it == s.refreshTokens.end())
                    return authFailure(req, res, 400, "refresh_token_not_found",
                                       "Invalid Refresh Token: Refresh Token Not Found");
                const std::string sessionId = it->second.sessionId;
                const auto session = s.sessions.find(sessionId);
                AuthUser* user = session == s.sessions.end() ? nullptr : s.userById(session->second.userId);
                if (!user) {
                    s.revokeSession(sessionId);
                    return authFailure(req, res, 403, "user_not_found", "User from sub claim in JWT does not exist");
                }
                if (it->second.revoked) {
                    // A token just replaced (a second tab, a lost answer) still gets the current
                    // session; past the interval it counts as stolen and ends the whole session.
                    if (s.now() - it->second.revokedAt > s.reuseInterval) {
                        s.revokeSession(sessionId);
                        return authFailure(req, res, 400, "refresh_token_already_used",
                                           "Invalid Refresh Token: Already Used");
                    }
                    for (const auto& [token, info] : s.refreshTokens)
                        if (info.sessionId == sessionId && !info.revoked)
                            return sendJson(res, 200, s.sessionJson(*user, sessionId, token));
                    return authFailure(req, res, 400, "refresh_token_already_used",
                                       "Invalid Refresh Token: Already Used");
                }
                it->second.revoked = true;
                it->second.revokedAt = s.now();
                const std::string next = randomToken(24);
                s.refreshTokens[next] = RefreshToken{sessionId};
                return sendJson(res, 200, s.sessionJson(*user, sessionId, next));
            }
            if (grant == "pkce") {
                const std::string code = body.value("auth_code", std::string());
                const std::string verifier = body.value("code_verifier", std::string());
                if (code.empty() || verifier.empty())
                    return authFailure(req, res, 400, "validation_failed",
                                       "invalid request: both auth code and code verifier should be non-empty");
                auto it = s.flows.find(code);
                if (it == s.flows.end())
                    return authFailure(req, res, 404, "flow_state_not_found",
                                       "invalid flow state, no valid flow state found");
                if (s256(verifier) != it->second.challenge)
                    return authFailure(req, res, 403, "bad_code_verifier",
                                       "code challenge does not match previously saved code verifier");
                const FlowState flow = it->second;
                s.flows.erase(it);
                AuthUser* user = s.userById(flow.userId);
                if (!user) return authFailure(req, res, 404, "user_not_found", "User not found");
                if (!user->confirmedAt) user->confirmedAt = authTimestamp(s.now());
                return sendJson(res, 200, s.startSession(*user));
            }
            authFailure(req, res, 400, "unsupported_grant_type", "unsupported_grant_type");
        }));

    s.server.Post(
        "/auth/v1/signup", route([&s](const httplib::Request& req, httplib::Response& res) {
            const Json body = Json::parse(req.body, nullptr, false);
            if (!body.is_object())
                return authFailure(req, res, 400, "bad_json", "Could not parse request body as JSON");
            const std::string email = body.value("email", std::string());
            const std::string password = body.value("password", std::string());
            if (email.find('@') == std::string::npos)
                return authFailure(req, res, 400, "validation_failed",
                                   "Unable to validate email address: invalid format");
            if (password.size() < 6)
                return authFailure(req, res, 422, "weak_password", "Password should be at least 6 characters.",
                                   Json{{"weak_password", Json{{"reasons", Json::array({"length"})}}}});
            const Json metadata =
                body.contains("data") && body.at("data").is_object() ? body.at("data") : Json::object();
            std::lock_guard lock(s.mutex);
            auto existing = s.users.find(email);
            if (existing != s.users.end()) {
                if (s.autoConfirm) return authFailure(req, res, 422, "user_already_exists", "User already registered");
                AuthUser& user = existing->second;
                if (user.confirmedAt) return sendJson(res, 200, s.obfuscatedUserJson(email, metadata));
                // Not confirmed yet: the confirmation goes out again.
                if (!s.mayEmail(req, res, user)) return;
                user.password = password;
                s.sendEmail(user, "signup", req.get_param_value("redirect_to"), s.startFlow(body, user, "signup"));
                return sendJson(res, 200, s.sessionsForUnconfirmed ? s.startSession(user) : s.userJson(user));
            }
            AuthUser user{uuid(), email, password, std::nullopt, metadata, authTimestamp(s.now()), {}, {}};
            if (s.autoConfirm) user.confirmedAt = user.createdAt;
            AuthUser& stored = s.users[email] = user;
            if (s.autoConfirm) return sendJson(res, 200, s.startSession(stored));
            s.sendEmail(stored, "signup", req.get_param_value("redirect_to"), s.startFlow(body, stored, "signup"));
            sendJson(res, 200, s.sessionsForUnconfirmed ? s.startSession(stored) : s.userJson(stored));
        }));

    s.server.Post("/auth/v1/resend", route([&s](const httplib::Request& req, httplib::Response& res) {
                      const Json body = Json::parse(req.body, nullptr, false);
                      if (!body.is_object())
                          return authFailure(req, res, 400, "bad_json", "Could not parse request body as JSON");
                      std::lock_guard lock(s.mutex);
                      auto it = s.users.find(body.value("email", std::string()));
                      if (it != s.users.end() && !it->second.confirmedAt) {
                          if (!s.mayEmail(req, res, it->second)) return;
                          s.sendEmail(it->second, body.value("type", std::string()), req.get_param_value("redirect_to"),
                                      {});
                      }
                      sendJson(res, 200, Json::object());
                  }));

    s.server.Post("/auth/v1/recover", route([&s](const httplib::Request& req, httplib::Response& res) {
                      const Json body = Json::parse(req.body, nullptr, false);
                      if (!body.is_object())
                          return authFailure(req, res, 400, "bad_json", "Could not parse request body as JSON");
                      std::lock_guard lock(s.mutex);
                      auto it = s.users.find(body.value("email", std::string()));
                      if (it != s.users.end()) {
                          if (!s.mayEmail(req, res, it->second)) return;
                          s.sendEmail(it->second, "recovery", req.get_param_value("redirect_to"),
                                      s.startFlow(body, it->second, "recovery"));
                      }
                      sendJson(res, 200, Json::object());
                  }));

    s.server.Post("/auth/v1/verify", route([&s](const httplib::Request& req, httplib::Response& res) {
                      const Json body = Json::parse(req.body, nullptr, false);
                      if (!body.is_object())
                          return authFailure(req, res, 400, "bad_json", "Could not parse request body as JSON");
                      std::lock_guard lock(s.mutex);
                      const std::string email = body.value("email", std::string());
                      const std::string type = body.value("type", std::string());
                      auto otp = s.otps.find(email);
                      auto user = s.users.find(email);
                      // A sign-up code is accepted as "signup" and as "email".
                      const bool typeFits =
                          otp != s.otps.end() &&
                          (otp->second.second == type || (otp->second.second == "signup" && type == "email"));
                      if (otp == s.otps.end() || user == s.users.end() ||
                          otp->second.first != body.value("token", std::string()) || !typeFits)
                          return authFailure(req, res, 403, "otp_expired", "Token has expired or is invalid");
                      s.otps.erase(otp);
                      if (!user->second.confirmedAt) user->second.confirmedAt = authTimestamp(s.now());
                      sendJson(res, 200, s.startSession(user->second));
                  }));

    s.server.Get("/auth/v1/user", route([&s](const httplib::Request& req, httplib::Response& res) {
                     std::lock_guard lock(s.mutex);
                     const auto found = s.authenticate(req, res);
                     if (!found) return;
                     sendJson(res, 200, s.userJson(*found->first));
                 }));

    s.server.Put("/auth/v1/user", route([&s](const httplib::Request& req, httplib::Response& res) {
                     const Json body = Json::parse(req.body, nullptr, false);
                     if (!body.is_object())
                         return authFailure(req, res, 400, "bad_json", "Could not parse request body as JSON");
                     std::lock_guard lock(s.mutex);
                     const auto found = s.authenticate(req, res);
                     if (!found) return;
                     AuthUser& user = *found->first;
                     if (body.contains("password")) {
                         const std::string password = body.value("password", std::string());
                         if (password == user.password)
                             return authFailure(req, res, 422, "same_password",
                                                "New password should be different from the old password.");
                         if (password.size() < 6)
                             return authFailure(req, res, 422, "weak_password",
                                                "Password should be at least 6 characters.");
                         user.password = password;
                     }
                     if (body.contains("data") && body.at("data").is_object()) user.metadata.update(body.at("data"));
                     sendJson(res, 200, s.userJson(user));
                 }));

    s.server.Post("/auth/v1/logout", route([&s](const httplib::Request& req, httplib::Response& res) {
                      std::lock_guard lock(s.mutex);
                      const auto found = s.authenticate(req, res);
                      if (!found) return;
                      // Ends the session's refresh tokens; issued access tokens stay valid until they expire.
                      s.revokeSession(found->second);
                      res.status = 204;
                  }));

    // ---- REST interface ----
    // The table, after checking the bearer; nullptr when the answer was given.
    auto restTable = [&s](const httplib::Request& req,
                          httplib::Response& res) -> std::pair<const TableSchema*, std::vector<Json>*> {
        const std::string table = req.matches[1];
        const TableSchema* schema = schemaOf(table);
        if (!schema) {
            restFailure(
                res, RestFailure{
                         404, "PGRST205", "Could not find the table 'public." + table + "' in the schema cache", {}});
            return {nullptr, nullptr};
        }
        const std::string bearer = req.get_header_value("Authorization");
        if (bearer.rfind("Bearer ", 0) == 0 && bearer.substr(7) != kApiKey) {
            const auto verified = s.verifyJwt(bearer.substr(7));
            if (const auto* problem = std::get_if<std::string>(&verified)) {
                const std::string message = *problem == "expired" ? "JWT expired" : "JWT could not be decoded";
                res.set_header("WWW-Authenticate",
                               "Bearer error=\"invalid_token\", error_description=\"" + message + "\"");
                restFailure(res, RestFailure{401, "PGRST303", message, {}});
                return {nullptr, nullptr};
            }
        }
        return {schema, &s.tables.at(table)};
    };

    struct Filter {
        std::string column;
        std::string value;
    };
    // Filters are "column=eq.value" on known columns, their values of the column's type.
    auto parseFilters = [](const httplib::Request& req, const TableSchema& schema) {
        std::vector<Filter> filters;
        for (const auto& [key, raw] : req.params) {
            if (key == "select" || key == "order" || key == "limit" || key == "columns") continue;
            if (raw.rfind("eq.", 0) != 0)
                throw RestFailure{400, "PGRST100", "failed to parse filter (" + raw + ")", {}};
            const Column* column = schema.column(key);
            if (!column) throw RestFailure{400, "42703", "column " + schema.name + "." + key + " does not exist", {}};
            const std::string value = raw.substr(3);
            filters.push_back(Filter{key, comparable(columnValue(*column, Json(value)))});
        }
        return filters;
    };
    auto matches = [](const Json& row, const std::vector<Filter>& filters) {
        for (const auto& filter : filters)
            if (comparable(row.at(filter.column)) != filter.value) return false;
        return true;
    };
    // The columns that "select=" asks for, in its order; every column for "*".
    auto selected = [](const httplib::Request& req, const TableSchema& schema) {
        std::vector<std::string> columns;
        const std::string select = req.has_param("select") ? req.get_param_value("select") : "*";
        if (select == "*") {
            for (const auto& column : schema.columns) columns.push_back(column.name);
            return columns;
        }
        for (std::size_t start = 0, comma; start <= select.size(); start = comma + 1) {
            comma = select.find(',', start);
            if (comma == std::string::npos) comma = select.size();
            const std::string name = select.substr(start, comma - start);
            if (!schema.column(name))
                throw RestFailure{400, "42703", "column " + schema.name + "." + name + " does not exist", {}};
            columns.push_back(name);
        }
        return columns;
    };
    auto project = [](const std::vector<Json>& rows, const std::vector<std::string>& columns) {
        Json answer = Json::array();
        for (const auto& row : rows) {
            Json shown = Json::object();
            for (const auto& column : columns) shown[column] = row.at(column);
            answer.push_back(std::move(shown));
        }
        return answer;
    };
    // The rows as the client asked for them: an array, or one object when it asked for one.
    auto answerRows = [](const httplib::Request& req, httplib::Response& res, int status, const Json& rows) {
        if (req.get_header_value("Accept") == "application/vnd.pgrst.object+json") {
            if (rows.size() != 1)
                throw RestFailure{406, "PGRST116", "Cannot coerce the result to a single JSON object",
                                  "The result contains " + std::to_string(rows.size()) + " rows"};
            return sendJson(res, status, rows.at(0));
        }
        sendJson(res, status, rows);
    };
    auto wantsRows = [](const httplib::Request& req) {
        return req.get_header_value("Prefer").find("return=representation") != std::string::npos;
    };

    s.server.Get(R"(/rest/v1/(\w+))", route([&s, restTable, parseFilters, matches, selected, project, answerRows](
                                                const httplib::Request& req, httplib::Response& res) {
                     std::lock_guard lock(s.mutex);
                     const auto [schema, table] = restTable(req, res);
                     if (!table) return;
                     try {
                         const auto filters = parseFilters(req, *schema);
                         const auto columns = selected(req, *schema);
                         std::vector<Json> found;
                         for (const auto& row : *table)
                             if (matches(row, filters)) found.push_back(row);
                         if (req.has_param("order")) {
                             // "column.asc|desc[.nullsfirst|.nullslast]"
                             std::string order = req.get_param_value("order");
                             std::vector<std::string> parts;
                             for (std::size_t start = 0, dot; start <= order.size(); start = dot + 1) {
                                 dot = order.find('.', start);
                                 if (dot == std::string::npos) dot = order.size();
                                 parts.push_back(order.substr(start, dot - start));
                             }
                             const std::string column = parts.at(0);
                             if (!schema->column(column))
                                 throw RestFailure{
                                     400, "42703", "column " + schema->name + "." + column + " does not exist", {}};
                             const bool descending = parts.size() > 1 && parts[1] == "desc";
                             const bool nullsFirst = parts.size() > 2 ? parts[2] == "nullsfirst" : descending;
                             std::stable_sort(found.begin(), found.end(), [&](const Json& a, const Json& b) {
                                 const bool aNull = a.at(column).is_null();
                                 const bool bNull = b.at(column).is_null();
                                 if (aNull != bNull) return nullsFirst ? aNull : bNull;
                                 if (aNull) return false;
                                 return descending ? b.at(column) < a.at(column) : a.at(column) < b.at(column);
                             });
                         }
                         if (req.has_param("limit")) {
                             const std::size_t limit = std::stoul(req.get_param_value("limit"));
                             if (found.size() > limit) found.resize(limit);
                         }
                         answerRows(req, res, 200, project(found, columns));
                     } catch (const RestFailure& failure) {
                         restFailure(res, failure);
                     }
                 }));

    s.server.Post(R"(/rest/v1/(\w+))", route([&s, restTable, selected, project, answerRows, wantsRows](
                                                 const httplib::Request& req, httplib::Response& res) {
                      const Json body = Json::parse(req.body, nullptr, false);
                      if (!body.is_object() && !body.is_array())
                          return restFailure(res, RestFailure{400, "PGRST102", "Empty or invalid json", {}});
                      std::lock_guard lock(s.mutex);
                      const auto [schema, table] = restTable(req, res);
                      if (!table) return;
                      try {
                          std::vector<Json> inserted;
                          for (const Json& given : body.is_array() ? body : Json::array({body})) {
                              Json row = s.storedRow(*schema, given);
                              auto clash = [&](const Json& other) { return other.at("id") == row.at("id"); };
                              if (std::any_of(table->begin(), table->end(), clash) ||
                                  std::any_of(inserted.begin(), inserted.end(), clash))
                                  throw RestFailure{
                                      409, "23505",
                                      "duplicate key value violates unique constraint \"" + schema->name + "_pkey\"",
                                      "Key (id)=(" + comparable(row.at("id")) + ") already exists."};
                              inserted.push_back(std::move(row));
                          }
                          const Json shown = project(inserted, selected(req, *schema));
                          if (wantsRows(req)) {
                              answerRows(req, res, 201, shown);  // throws before anything is stored
                          } else {
                              res.status = 201;
                          }
                          table->insert(table->end(), inserted.begin(), inserted.end());
                      } catch (const RestFailure& failure) {
                          restFailure(res, failure);
                      }
                  }));

    s.server.Patch(R"(/rest/v1/(\w+))", route([&s, restTable, parseFilters, matches, selected, project, answerRows,
                                               wantsRows](const httplib::Request& req, httplib::Response& res) {
                       const Json body = Json::parse(req.body, nullptr, false);
                       if (!body.is_object())
                           return restFailure(res, RestFailure{400, "PGRST102", "Empty or invalid json", {}});
                       std::lock_guard lock(s.mutex);
                       const auto [schema, table] = restTable(req, res);
                       if (!table) return;
                       try {
                           const auto filters = parseFilters(req, *schema);
                           Json changes = Json::object();
                           for (const auto& [key, value] : body.items()) {
                               const Column* column = schema->column(key);
                               if (!column)
                                   throw RestFailure{400,
                                                     "PGRST204",
                                                     "Could not find the '" + key + "' column of '" + schema->name +
                                                         "' in the schema cache",
                                                     {}};
                               changes[key] = columnValue(*column, value);
                           }
                           std::vector<Json> changed;
                           for (const auto& row : *table)
                               if (matches(row, filters)) {
                                   Json updated = row;
                                   updated.update(changes);
                                   changed.push_back(std::move(updated));
                               }
                           const Json shown = project(changed, selected(req, *schema));
                           if (wantsRows(req)) {
                               answerRows(req, res, 200, shown);
                           } else {
                               res.status = 204;
                           }
                           for (auto& row : *table)
                               if (matches(row, filters)) row.update(changes);
                       } catch (const RestFailure& failure) {
                           restFailure(res, failure);
                       }
                   }));

    s.server.Delete(R"(/rest/v1/(\w+))",
                    route([&s, restTable, parseFilters, matches](const httplib::Request& req, httplib::Response& res) {
                        std::lock_guard lock(s.mutex);
                        const auto [schema, table] = restTable(req, res);
                        if (!table) return;
                        try {
                            const auto filters = parseFilters(req, *schema);
                            std::erase_if(*table, [&](const Json& row) { return matches(row, filters); });
                            res.status = 204;
                        } catch (const RestFailure& failure) {
                            restFailure(res, failure);
                        }
                    }));

    port_ = s.server.bind_to_any_port("127.0.0.1");
    s.port = port_;
    if (port_ <= 0) throw std::runtime_error("BackendTestServer: could not bind a loopback port");
    s.thread = std::thread([&s] { s.server.listen_after_bind(); });
    // stop() is a no-op until the loop runs: a server destroyed before that would never
    // end its thread.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TestEnv::kHungTestMs);
    while (!s.server.is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!s.server.is_running()) throw std::runtime_error("BackendTestServer: the server did not start");
}

BackendTestServer::~BackendTestServer() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->wake.notify_all();
    state_->server.stop();
    if (state_->thread.joinable()) state_->thread.join();
}

QString BackendTestServer::url() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

void BackendTestServer::setFault(Fault fault, const std::string& pathPrefix, const std::string& method) {
    std::lock_guard lock(state_->mutex);
    state_->putFault(FaultRule{method, pathPrefix, fault, 0, {}, {}, {}});
}

void BackendTestServer::failRequest(const std::string& method, const std::string& pathPrefix, int status,
                                    const std::string& code, const std::string& message,
                                    std::optional<std::string> retryAfter) {
    std::lock_guard lock(state_->mutex);
    state_->putFault(FaultRule{method, pathPrefix, Fault::none, status, code, message, std::move(retryAfter)});
}

void BackendTestServer::clearFaults() {
    std::lock_guard lock(state_->mutex);
    state_->faults.clear();
}

void BackendTestServer::setSlowDelay(std::chrono::milliseconds delay) {
    std::lock_guard lock(state_->mutex);
    state_->slowDelay = delay;
}

std::string BackendTestServer::addUser(const std::string& email, const std::string& password, bool confirmed,
                                       nlohmann::ordered_json metadata) {
    std::lock_guard lock(state_->mutex);
    const std::string at = authTimestamp(state_->now());
    AuthUser user{uuid(), email, password, confirmed ? std::optional(at) : std::nullopt, std::move(metadata),
                  at,     {},    {}};
    state_->users[email] = user;
    return user.id;
}

std::optional<std::string> BackendTestServer::userPassword(const std::string& email) const {
    std::lock_guard lock(state_->mutex);
    auto it = state_->users.find(email);
    if (it == state_->users.end()) return std::nullopt;
    return it->second.password;
}

bool BackendTestServer::userConfirmed(const std::string& email) const {
    std::lock_guard lock(state_->mutex);
    auto it = state_->users.find(email);
    return it != state_->users.end() && it->second.confirmedAt.has_value();
}

void BackendTestServer::setTokenLifetime(int seconds) {
    std::lock_guard lock(state_->mutex);
    state_->tokenLifetime = seconds;
}

void BackendTestServer::setRefreshTokenReuseInterval(std::chrono::seconds interval) {
    std::lock_guard lock(state_->mutex);
    state_->reuseInterval = interval;
}

void BackendTestServer::setEmailRateLimit(std::chrono::seconds interval) {
    std::lock_guard lock(state_->mutex);
    state_->emailInterval = interval;
}

void BackendTestServer::advanceClock(std::chrono::seconds by) {
    std::lock_guard lock(state_->mutex);
    state_->clockOffset += by;
}

std::chrono::system_clock::time_point BackendTestServer::now() const {
    std::lock_guard lock(state_->mutex);
    return state_->now();
}

void BackendTestServer::setAutoConfirm(bool autoConfirm) {
    std::lock_guard lock(state_->mutex);
    state_->autoConfirm = autoConfirm;
}

void BackendTestServer::setSessionsForUnconfirmed(bool allowed) {
    std::lock_guard lock(state_->mutex);
    state_->sessionsForUnconfirmed = allowed;
}

std::optional<BackendTestServer::SentEmail> BackendTestServer::lastEmail(const std::string& email) const {
    std::lock_guard lock(state_->mutex);
    for (auto it = state_->mailbox.rbegin(); it != state_->mailbox.rend(); ++it)
        if (it->email == email) return *it;
    return std::nullopt;
}

int BackendTestServer::activeSessions() const {
    std::lock_guard lock(state_->mutex);
    return static_cast<int>(state_->sessions.size());
}

nlohmann::ordered_json BackendTestServer::insertRow(const std::string& table, nlohmann::ordered_json row) {
    std::lock_guard lock(state_->mutex);
    const TableSchema* schema = schemaOf(table);
    if (!schema) throw std::invalid_argument("BackendTestServer: no table " + table);
    try {
        Json stored = state_->storedRow(*schema, row);
        state_->tables.at(table).push_back(stored);
        return stored;
    } catch (const RestFailure& failure) {
        throw std::invalid_argument("BackendTestServer: " + table + " refuses the row: " + failure.message);
    }
}

std::vector<nlohmann::ordered_json> BackendTestServer::rows(const std::string& table) const {
    std::lock_guard lock(state_->mutex);
    return state_->tables.at(table);
}

void BackendTestServer::clearTable(const std::string& table) {
    std::lock_guard lock(state_->mutex);
    state_->tables.at(table).clear();
}

std::vector<BackendTestServer::RecordedRequest> BackendTestServer::requests() const {
    std::lock_guard lock(state_->mutex);
    return state_->recorded;
}

std::vector<BackendTestServer::RecordedRequest> BackendTestServer::requestsTo(const std::string& method,
                                                                              const std::string& pathPrefix) const {
    std::lock_guard lock(state_->mutex);
    std::vector<RecordedRequest> found;
    for (const auto& request : state_->recorded)
        if (request.method == method && request.path.rfind(pathPrefix, 0) == 0) found.push_back(request);
    return found;
}

void BackendTestServer::clearRequests() {
    std::lock_guard lock(state_->mutex);
    state_->recorded.clear();
}

std::string BackendTestServer::timestamp(std::chrono::system_clock::time_point at) {
    const auto seconds = std::chrono::time_point_cast<std::chrono::seconds>(at);
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(at - seconds).count();
    const std::time_t time = std::chrono::system_clock::to_time_t(seconds);
    std::tm utc{};
    gmtime_r(&time, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%06lld+00:00", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<long long>(micros));
    return text;
}
