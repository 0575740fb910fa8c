#pragma once

#include <nlohmann/json.hpp>

#include <QString>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A local stand-in for the hosted backend: the authentication service ("/auth/v1/...") and
// the REST tables "users", "stores" and "app_versions" ("/rest/v1/<table>"), in memory.
// It listens on 127.0.0.1 on a free port from construction until destruction. Every
// request must carry the "apikey" header.
//
// It answers as the hosted service does where a client could get it wrong: tables have
// typed columns (unknown columns and malformed uuids are refused with the database's
// codes), access tokens are signed JWTs, refresh tokens rotate with a reuse interval,
// e-mails to one address are rate limited, and error bodies have the service's shapes.
// Its clock can be moved forward (advanceClock) so that tests never sleep.
//
// Destroy the client (its QNetworkAccessManager) that talked to the server first; every
// answer closes its connection, so stopping never waits for a kept-alive one.
class BackendTestServer {
public:
    enum class Fault {
        none,
        slow,         // answer only after slowDelay (cut short when the server stops)
        serverError,  // HTTP 500
        malformed,    // HTTP 200 with a body that is not JSON
        dropped,      // the connection is closed without an answer
    };

    struct RecordedRequest {
        std::string method;
        std::string path;
        std::string target;                              // path and query exactly as sent
        std::multimap<std::string, std::string> params;  // decoded query parameters
        std::map<std::string, std::string>
            headers;  // apikey, Authorization, Prefer, Content-Type, Accept, X-Supabase-Api-Version
        std::string body;
    };

    struct SentEmail {
        std::string email;
        std::string type;  // "signup" or "recovery"
        std::string link;  // the callback link, with "code=" when the request was a PKCE one
        std::string otp;   // a six-digit one-time code
    };

    static constexpr const char* kApiKey = "sb_publishable_TestKeyForTheLocalServer0000000";

    BackendTestServer();
    ~BackendTestServer();
    BackendTestServer(const BackendTestServer&) = delete;
    BackendTestServer& operator=(const BackendTestServer&) = delete;

    // "http://127.0.0.1:<port>"
    QString url() const;
    int port() const { return port_; }

    // Faults apply to requests whose path starts with pathPrefix ("" for all), of one
    // method ("" for any). A prefix with "?" is compared with the path and query as sent
    // ("/auth/v1/token?grant_type=pkce"). The latest fault that fits wins; Fault::none
    // replaces the fault of the same prefix and method, and exempts a narrower prefix
    // from a broader fault.
    void setFault(Fault fault, const std::string& pathPrefix = {}, const std::string& method = {});
    // Answers those requests with the service's error: the auth service's body for
    // "/auth/...", the REST interface's ("code", "message", "details", "hint") otherwise,
    // with a "Retry-After" header of retryAfter when given. Removed like a fault, with
    // setFault(Fault::none, pathPrefix, method).
    void failRequest(const std::string& method, const std::string& pathPrefix, int status, const std::string& code,
                     const std::string& message, std::optional<std::string> retryAfter = std::nullopt);
    void clearFaults();
    void setSlowDelay(std::chrono::milliseconds delay);

    // ---- authentication ----
    // Adds an account; answers its id.
    std::string addUser(const std::string& email, const std::string& password, bool confirmed = true,
                        nlohmann::ordered_json metadata = nlohmann::ordered_json::object());
    std::optional<std::string> userPassword(const std::string& email) const;
    bool userConfirmed(const std::string& email) const;
    // Lifetime of new access tokens (seconds).
    void setTokenLifetime(int seconds);
    // A refresh token just replaced still answers within this interval (default 10 s).
    void setRefreshTokenReuseInterval(std::chrono::seconds interval);
    // Minimum time between two e-mails to one address (default 60 s).
    void setEmailRateLimit(std::chrono::seconds interval);
    // Moves the server's clock (token expiry, reuse interval, rate limit, time stamps).
    void advanceClock(std::chrono::seconds by);
    std::chrono::system_clock::time_point now() const;
    // Sign-up answers with a session at once instead of asking for a confirmation.
    void setAutoConfirm(bool autoConfirm);
    // Unconfirmed accounts get sessions: sign-up still sends the confirmation and answers
    // with a session, and password sign-in of an unconfirmed account succeeds. The user in
    // those sessions has no "email_confirmed_at".
    void setSessionsForUnconfirmed(bool allowed);
    std::optional<SentEmail> lastEmail(const std::string& email) const;
    // Number of sessions that are neither signed out nor revoked.
    int activeSessions() const;

    // ---- REST tables ----
    // Inserts as the REST interface would: the table's columns in order, defaults for the
    // missing ones (id, created_at, updated_at). Throws std::invalid_argument for a row the
    // table would refuse (unknown column, malformed value).
    nlohmann::ordered_json insertRow(const std::string& table, nlohmann::ordered_json row);
    std::vector<nlohmann::ordered_json> rows(const std::string& table) const;
    void clearTable(const std::string& table);

    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requestsTo(const std::string& method, const std::string& pathPrefix) const;
    void clearRequests();

    // "2026-05-01T10:05:00.123456+00:00", the way the database writes time stamps (the
    // auth service writes its own with "Z").
    static std::string timestamp(std::chrono::system_clock::time_point at = std::chrono::system_clock::now());

private:
    struct State;
    std::unique_ptr<State> state_;
    int port_ = 0;
};
