#include "support/backend_test_server.h"

#include <httplib.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QUuid>

#include <algorithm>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>

using Json = nlohmann::ordered_json;

namespace {

const std::vector<std::string> kTables{"users", "stores", "app_versions"};

struct AuthUser {
    std::string id;
    std::string email;
    std::string password;
    std::optional<std::string> confirmedAt;
    Json metadata = Json::object();
    std::string createdAt;
};

struct FlowState {
    std::string userId;
    std::string challenge;
    std::string kind;  // "signup" or "recovery"
};

struct TokenInfo {
    std::string userId;
    std::chrono::system_clock::time_point expiresAt;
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

std::string s256(const std::string& verifier) {
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray::fromStdString(verifier), QCryptographicHash::Sha256);
    return digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString();
}

void sendJson(httplib::Response& res, int status, const Json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

void authFailure(httplib::Response& res, int status, const std::string& code, const std::string& message) {
    sendJson(res, status, Json{{"code", status}, {"error_code", code}, {"msg", message}});
}

void restFailure(httplib::Response& res, int status, const std::string& code, const std::string& message,
                 const std::string& details = {}) {
    sendJson(res, status,
             Json{{"code", code}, {"details", details.empty() ? Json(nullptr) : Json(details)}, {"hint", nullptr},
                  {"message", message}});
}

std::string valueText(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
    if (value.is_null()) return "\x01null";
    return value.dump();
}

}  // namespace

struct BackendTestServer::State {
    httplib::Server server;
    std::thread thread;

    mutable std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;

    std::vector<std::pair<std::string, Fault>> faults;
    std::chrono::milliseconds slowDelay{30000};

    std::map<std::string, AuthUser> users;  // by e-mail
    std::map<std::string, TokenInfo> accessTokens;
    std::map<std::string, std::string> refreshTokens;  // token -> user id
    std::map<std::string, FlowState> flows;            // auth code -> flow
    std::map<std::string, std::pair<std::string, std::string>> otps;  // e-mail -> (code, type)
    std::vector<SentEmail> mailbox;
    int tokenLifetime = 3600;
    bool autoConfirm = false;

    std::map<std::string, std::vector<Json>> tables;
    std::vector<RecordedRequest> recorded;

    // ---- helpers, called with the mutex held ----
    const AuthUser* userById(const std::string& id) const {
        for (const auto& [email, user] : users)
            if (user.id == id) return &user;
        return nullptr;
    }

    Json userJson(const AuthUser& user) const {
        return Json{{"id", user.id},
                    {"aud", "authenticated"},
                    {"role", "authenticated"},
                    {"email", user.email},
                    {"email_confirmed_at", user.confirmedAt ? Json(*user.confirmedAt) : Json(nullptr)},
                    {"app_metadata", Json{{"provider", "email"}}},
                    {"user_metadata", user.metadata},
                    {"created_at", user.createdAt},
                    {"updated_at", user.createdAt}};
    }

    Json issueSession(const AuthUser& user) {
        const std::string access = randomToken(40);
        const std::string refresh = randomToken(24);
        const auto expiresAt = std::chrono::system_clock::now() + std::chrono::seconds(tokenLifetime);
        accessTokens[access] = TokenInfo{user.id, expiresAt};
        refreshTokens[refresh] = user.id;
        return Json{{"access_token", access},
                    {"token_type", "bearer"},
                    {"expires_in", tokenLifetime},
                    {"expires_at", std::chrono::duration_cast<std::chrono::seconds>(expiresAt.time_since_epoch()).count()},
                    {"refresh_token", refresh},
                    {"user", userJson(user)}};
    }

    const AuthUser* userForBearer(const httplib::Request& req) const {
        const std::string header = req.get_header_value("Authorization");
        if (header.rfind("Bearer ", 0) != 0) return nullptr;
        auto it = accessTokens.find(header.substr(7));
        if (it == accessTokens.end() || it->second.expiresAt < std::chrono::system_clock::now()) return nullptr;
        return userById(it->second.userId);
    }

    void sendEmail(const std::string& email, const std::string& type, const std::string& redirect,
                   const std::string& code) {
        static std::mt19937 engine{std::random_device{}()};
        const std::string otp = std::to_string(std::uniform_int_distribution<int>(100000, 999999)(engine));
        otps[email] = {otp, type};
        std::string link = redirect.empty() ? "http://127.0.0.1/" : redirect;
        if (!code.empty()) link += (link.find('?') == std::string::npos ? "?code=" : "&code=") + code;
        mailbox.push_back(SentEmail{email, type, link, otp});
    }

    // Answers false when the request was answered here (wrong key or a fault).
    bool admit(const httplib::Request& req, httplib::Response& res) {
        Fault fault;
        {
            std::lock_guard lock(mutex);
            RecordedRequest entry{req.method, req.path, req.target, {}, {}, req.body};
            for (const auto& [key, value] : req.params) entry.params.emplace(key, value);
            for (const char* name : {"apikey", "Authorization", "Prefer", "Content-Type", "Accept"})
                if (req.has_header(name)) entry.headers[name] = req.get_header_value(name);
            recorded.push_back(std::move(entry));
            fault = faultFor(req.path);
        }
        if (req.get_header_value("apikey") != kApiKey) {
            sendJson(res, 401, Json{{"message", "Invalid API key"}, {"hint", "Double check the apikey header."}});
            return false;
        }
        switch (fault) {
        case Fault::none:
            return true;
        case Fault::slow: {
            std::unique_lock lock(mutex);
            wake.wait_for(lock, slowDelay, [this] { return stopping; });
            return true;
        }
        case Fault::serverError:
            sendJson(res, 500, Json{{"code", 500}, {"error_code", "unexpected_failure"}, {"msg", "Internal server error"},
                                    {"message", "Internal server error"}});
            return false;
        case Fault::malformed:
            res.status = 200;
            res.set_content("{\"rows\": [ <html>", "application/json");
            return false;
        }
        return true;
    }

    Fault faultFor(const std::string& path) const {
        for (auto it = faults.rbegin(); it != faults.rend(); ++it)
            if (path.rfind(it->first, 0) == 0) return it->second;
        return Fault::none;
    }
};

BackendTestServer::BackendTestServer() : state_(std::make_unique<State>()) {
    State& s = *state_;
    for (const auto& table : kTables) s.tables[table];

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
    s.server.Post("/auth/v1/token", route([&s](const httplib::Request& req, httplib::Response& res) {
        const Json body = Json::parse(req.body, nullptr, false);
        if (!body.is_object()) return authFailure(res, 400, "bad_json", "Could not parse request body as JSON");
        const std::string grant = req.get_param_value("grant_type");
        std::lock_guard lock(s.mutex);
        if (grant == "password") {
            auto it = s.users.find(body.value("email", std::string()));
            if (it == s.users.end() || it->second.password != body.value("password", std::string()))
                return authFailure(res, 400, "invalid_credentials", "Invalid login credentials");
            if (!it->second.confirmedAt) return authFailure(res, 400, "email_not_confirmed", "Email not confirmed");
            return sendJson(res, 200, s.issueSession(it->second));
        }
        if (grant == "refresh_token") {
            auto it = s.refreshTokens.find(body.value("refresh_token", std::string()));
            if (it == s.refreshTokens.end())
                return authFailure(res, 400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found");
            const std::string userId = it->second;
            s.refreshTokens.erase(it);
            const AuthUser* user = s.userById(userId);
            if (!user) return authFailure(res, 403, "user_not_found", "User from sub claim in JWT does not exist");
            return sendJson(res, 200, s.issueSession(*user));
        }
        if (grant == "pkce") {
            const std::string code = body.value("auth_code", std::string());
            const std::string verifier = body.value("code_verifier", std::string());
            if (code.empty() || verifier.empty())
                return authFailure(res, 400, "validation_failed", "invalid request: both auth code and code verifier should be non-empty");
            auto it = s.flows.find(code);
            if (it == s.flows.end())
                return authFailure(res, 404, "flow_state_not_found", "invalid flow state, no valid flow state found");
            if (s256(verifier) != it->second.challenge)
                return authFailure(res, 403, "bad_code_verifier", "code challenge does not match previously saved code verifier");
            const FlowState flow = it->second;
            s.flows.erase(it);
            for (auto& [email, user] : s.users) {
                if (user.id != flow.userId) continue;
                if (!user.confirmedAt) user.confirmedAt = timestamp();
                return sendJson(res, 200, s.issueSession(user));
            }
            return authFailure(res, 404, "user_not_found", "User not found");
        }
        authFailure(res, 400, "unsupported_grant_type", "unsupported_grant_type");
    }));

    s.server.Post("/auth/v1/signup", route([&s](const httplib::Request& req, httplib::Response& res) {
        const Json body = Json::parse(req.body, nullptr, false);
        if (!body.is_object()) return authFailure(res, 400, "bad_json", "Could not parse request body as JSON");
        const std::string email = body.value("email", std::string());
        const std::string password = body.value("password", std::string());
        if (email.find('@') == std::string::npos)
            return authFailure(res, 400, "validation_failed", "Unable to validate email address: invalid format");
        if (password.size() < 6)
            return sendJson(res, 422,
                            Json{{"code", 422}, {"error_code", "weak_password"},
                                 {"msg", "Password should be at least 6 characters."},
                                 {"weak_password", Json{{"reasons", Json::array({"length"})}}}});
        std::lock_guard lock(s.mutex);
        if (s.users.contains(email)) return authFailure(res, 422, "user_already_exists", "User already registered");
        AuthUser user{uuid(), email, password, std::nullopt,
                      body.contains("data") && body.at("data").is_object() ? body.at("data") : Json::object(),
                      timestamp()};
        if (s.autoConfirm) user.confirmedAt = timestamp();
        s.users[email] = user;
        if (s.autoConfirm) return sendJson(res, 200, s.issueSession(user));
        std::string code;
        if (body.contains("code_challenge")) {
            code = uuid();
            s.flows[code] = FlowState{user.id, body.value("code_challenge", std::string()), "signup"};
        }
        s.sendEmail(email, "signup", req.get_param_value("redirect_to"), code);
        sendJson(res, 200, s.userJson(user));
    }));

    s.server.Post("/auth/v1/resend", route([&s](const httplib::Request& req, httplib::Response& res) {
        const Json body = Json::parse(req.body, nullptr, false);
        if (!body.is_object()) return authFailure(res, 400, "bad_json", "Could not parse request body as JSON");
        std::lock_guard lock(s.mutex);
        const std::string email = body.value("email", std::string());
        if (s.users.contains(email) && !s.users.at(email).confirmedAt)
            s.sendEmail(email, body.value("type", std::string()), req.get_param_value("redirect_to"), {});
        sendJson(res, 200, Json::object());
    }));

    s.server.Post("/auth/v1/recover", route([&s](const httplib::Request& req, httplib::Response& res) {
        const Json body = Json::parse(req.body, nullptr, false);
        if (!body.is_object()) return authFailure(res, 400, "bad_json", "Could not parse request body as JSON");
        std::lock_guard lock(s.mutex);
        const std::string email = body.value("email", std::string());
        auto it = s.users.find(email);
        if (it != s.users.end()) {
            std::string code;
            if (body.contains("code_challenge")) {
                code = uuid();
                s.flows[code] = FlowState{it->second.id, body.value("code_challenge", std::string()), "recovery"};
            }
            s.sendEmail(email, "recovery", req.get_param_value("redirect_to"), code);
        }
        sendJson(res, 200, Json::object());
    }));

    s.server.Post("/auth/v1/verify", route([&s](const httplib::Request& req, httplib::Response& res) {
        const Json body = Json::parse(req.body, nullptr, false);
        if (!body.is_object()) return authFailure(res, 400, "bad_json", "Could not parse request body as JSON");
        std::lock_guard lock(s.mutex);
        const std::string email = body.value("email", std::string());
        auto otp = s.otps.find(email);
        auto user = s.users.find(email);
        if (otp == s.otps.end() || user == s.users.end() || otp->second.first != body.value("token", std::string()) ||
            otp->second.second != body.value("type", std::string()))
            return authFailure(res, 403, "otp_expired", "Token has expired or is invalid");
        s.otps.erase(otp);
        if (!user->second.confirmedAt) user->second.confirmedAt = timestamp();
        sendJson(res, 200, s.issueSession(user->second));
    }));

    s.server.Get("/auth/v1/user", route([&s](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(s.mutex);
        const AuthUser* user = s.userForBearer(req);
        if (!user) return authFailure(res, 401, "bad_jwt", "invalid JWT: unable to parse or verify signature");
        sendJson(res, 200, s.userJson(*user));
    }));

    s.server.Put("/auth/v1/user", route([&s](const httplib::Request& req, httplib::Response& res) {
        const Json body = Json::parse(req.body, nullptr, false);
        if (!body.is_object()) return authFailure(res, 400, "bad_json", "Could not parse request body as JSON");
        std::lock_guard lock(s.mutex);
        const AuthUser* found = s.userForBearer(req);
        if (!found) return authFailure(res, 401, "bad_jwt", "invalid JWT: unable to parse or verify signature");
        AuthUser& user = s.users.at(found->email);
        if (body.contains("password")) {
            const std::string password = body.value("password", std::string());
            if (password == user.password)
                return authFailure(res, 422, "same_password", "New password should be different from the old password.");
            if (password.size() < 6) return authFailure(res, 422, "weak_password", "Password should be at least 6 characters.");
            user.password = password;
        }
        if (body.contains("data") && body.at("data").is_object()) user.metadata.update(body.at("data"));
        sendJson(res, 200, s.userJson(user));
    }));

    s.server.Post("/auth/v1/logout", route([&s](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(s.mutex);
        const std::string header = req.get_header_value("Authorization");
        auto it = header.rfind("Bearer ", 0) == 0 ? s.accessTokens.find(header.substr(7)) : s.accessTokens.end();
        if (it == s.accessTokens.end())
            return authFailure(res, 403, "session_not_found", "Session from session_id claim in JWT does not exist");
        s.accessTokens.erase(it);
        res.status = 204;
    }));

    // ---- REST interface ----
    auto restTable = [&s](const httplib::Request& req, httplib::Response& res) -> std::vector<Json>* {
        const std::string table = req.matches[1];
        auto it = s.tables.find(table);
        if (it == s.tables.end()) {
            restFailure(res, 404, "42P01", "relation \"public." + table + "\" does not exist");
            return nullptr;
        }
        const std::string bearer = req.get_header_value("Authorization");
        if (bearer.rfind("Bearer ", 0) != 0) {
            restFailure(res, 401, "PGRST301", "No suitable key or wrong key type");
            return nullptr;
        }
        const std::string token = bearer.substr(7);
        if (token != kApiKey) {
            auto session = s.accessTokens.find(token);
            if (session == s.accessTokens.end() || session->second.expiresAt < std::chrono::system_clock::now()) {
                restFailure(res, 401, "PGRST301", "JWT expired");
                return nullptr;
            }
        }
        return &it->second;
    };

    // Filters are "column=eq.value"; answers false (and the error) for anything else.
    auto matcher = [](const httplib::Request& req, httplib::Response& res,
                      std::vector<std::pair<std::string, std::string>>& filters) {
        for (const auto& [key, value] : req.params) {
            if (key == "select" || key == "order" || key == "limit") continue;
            if (value.rfind("eq.", 0) != 0) {
                restFailure(res, 400, "PGRST100", "failed to parse filter (" + value + ")");
                return false;
            }
            filters.emplace_back(key, value.substr(3));
        }
        return true;
    };
    auto matches = [](const Json& row, const std::vector<std::pair<std::string, std::string>>& filters) {
        for (const auto& [column, value] : filters) {
            auto it = row.find(column);
            if (it == row.end() || valueText(*it) != value) return false;
        }
        return true;
    };

    s.server.Get(R"(/rest/v1/(\w+))", route([&s, restTable, matcher, matches](const httplib::Request& req,
                                                                         httplib::Response& res) {
        std::lock_guard lock(s.mutex);
        auto* table = restTable(req, res);
        if (!table) return;
        std::vector<std::pair<std::string, std::string>> filters;
        if (!matcher(req, res, filters)) return;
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
            const bool descending = parts.size() > 1 && parts[1] == "desc";
            const bool nullsFirst = parts.size() > 2 ? parts[2] == "nullsfirst" : descending;
            std::stable_sort(found.begin(), found.end(), [&](const Json& a, const Json& b) {
                const bool aNull = !a.contains(column) || a.at(column).is_null();
                const bool bNull = !b.contains(column) || b.at(column).is_null();
                if (aNull != bNull) return nullsFirst ? aNull : bNull;
                if (aNull) return false;
                return descending ? b.at(column) < a.at(column) : a.at(column) < b.at(column);
            });
        }
        if (req.has_param("limit")) {
            const std::size_t limit = std::stoul(req.get_param_value("limit"));
            if (found.size() > limit) found.resize(limit);
        }
        if (req.get_header_value("Accept") == "application/vnd.pgrst.object+json") {
            if (found.size() != 1)
                return restFailure(res, 406, "PGRST116", "JSON object requested, multiple (or no) rows returned",
                                   "The result contains " + std::to_string(found.size()) + " rows");
            return sendJson(res, 200, found.front());
        }
        sendJson(res, 200, Json(found));
    }));

    s.server.Post(R"(/rest/v1/(\w+))", route([&s, restTable](const httplib::Request& req, httplib::Response& res) {
        const Json body = Json::parse(req.body, nullptr, false);
        if (!body.is_object() && !body.is_array())
            return restFailure(res, 400, "PGRST102", "Empty or invalid json");
        std::lock_guard lock(s.mutex);
        auto* table = restTable(req, res);
        if (!table) return;
        const std::string name = req.matches[1];
        Json inserted = Json::array();
        for (Json row : body.is_array() ? body : Json::array({body})) {
            if (!row.is_object()) return restFailure(res, 400, "PGRST102", "Empty or invalid json");
            if (!row.contains("id")) row["id"] = uuid();
            for (const auto& existing : *table)
                if (existing.value("id", Json()) == row.at("id"))
                    return restFailure(res, 409, "23505",
                                       "duplicate key value violates unique constraint \"" + name + "_pkey\"",
                                       "Key (id)=(" + valueText(row.at("id")) + ") already exists.");
            if (name != "app_versions" && !row.contains("created_at")) row["created_at"] = timestamp();
            if (name == "stores" && !row.contains("updated_at")) row["updated_at"] = row.at("created_at");
            table->push_back(row);
            inserted.push_back(row);
        }
        if (req.get_header_value("Prefer").find("return=representation") != std::string::npos)
            return sendJson(res, 201, inserted);
        res.status = 201;
    }));

    s.server.Patch(R"(/rest/v1/(\w+))", route([&s, restTable, matcher, matches](const httplib::Request& req,
                                                                           httplib::Response& res) {
        const Json body = Json::parse(req.body, nullptr, false);
        if (!body.is_object()) return restFailure(res, 400, "PGRST102", "Empty or invalid json");
        std::lock_guard lock(s.mutex);
        auto* table = restTable(req, res);
        if (!table) return;
        std::vector<std::pair<std::string, std::string>> filters;
        if (!matcher(req, res, filters)) return;
        Json changed = Json::array();
        for (auto& row : *table) {
            if (!matches(row, filters)) continue;
            row.update(body);
            changed.push_back(row);
        }
        if (req.get_header_value("Prefer").find("return=representation") != std::string::npos)
            return sendJson(res, 200, changed);
        res.status = 204;
    }));

    s.server.Delete(R"(/rest/v1/(\w+))", route([&s, restTable, matcher, matches](const httplib::Request& req,
                                                                            httplib::Response& res) {
        std::lock_guard lock(s.mutex);
        auto* table = restTable(req, res);
        if (!table) return;
        std::vector<std::pair<std::string, std::string>> filters;
        if (!matcher(req, res, filters)) return;
        std::erase_if(*table, [&](const Json& row) { return matches(row, filters); });
        res.status = 204;
    }));

    port_ = s.server.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("BackendTestServer: could not bind a loopback port");
    s.thread = std::thread([&s] { s.server.listen_after_bind(); });
    // stop() is a no-op until the loop runs: a server destroyed before that would never
    // end its thread.
    for (int i = 0; i < 5000 && !s.server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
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

void BackendTestServer::setFault(Fault fault, const std::string& pathPrefix) {
    std::lock_guard lock(state_->mutex);
    std::erase_if(state_->faults, [&](const auto& entry) { return entry.first == pathPrefix; });
    if (fault != Fault::none || !pathPrefix.empty()) state_->faults.emplace_back(pathPrefix, fault);
}

void BackendTestServer::setSlowDelay(std::chrono::milliseconds delay) {
    std::lock_guard lock(state_->mutex);
    state_->slowDelay = delay;
}

std::string BackendTestServer::addUser(const std::string& email, const std::string& password, bool confirmed,
                                       nlohmann::ordered_json metadata) {
    std::lock_guard lock(state_->mutex);
    AuthUser user{uuid(), email, password, confirmed ? std::optional(timestamp()) : std::nullopt, std::move(metadata),
                  timestamp()};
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

void BackendTestServer::setAutoConfirm(bool autoConfirm) {
    std::lock_guard lock(state_->mutex);
    state_->autoConfirm = autoConfirm;
}

std::optional<BackendTestServer::SentEmail> BackendTestServer::lastEmail(const std::string& email) const {
    std::lock_guard lock(state_->mutex);
    for (auto it = state_->mailbox.rbegin(); it != state_->mailbox.rend(); ++it)
        if (it->email == email) return *it;
    return std::nullopt;
}

int BackendTestServer::activeSessions() const {
    std::lock_guard lock(state_->mutex);
    const auto now = std::chrono::system_clock::now();
    return static_cast<int>(std::count_if(state_->accessTokens.begin(), state_->accessTokens.end(),
                                          [&](const auto& entry) { return entry.second.expiresAt >= now; }));
}

nlohmann::ordered_json BackendTestServer::insertRow(const std::string& table, nlohmann::ordered_json row) {
    std::lock_guard lock(state_->mutex);
    auto& rows = state_->tables.at(table);
    if (!row.contains("id")) row["id"] = uuid();
    if (table != "app_versions" && !row.contains("created_at")) row["created_at"] = timestamp();
    if (table == "stores" && !row.contains("updated_at")) row["updated_at"] = row.at("created_at");
    rows.push_back(row);
    return row;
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
