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
// Destroy the client (its QNetworkAccessManager) that talked to the server first; every
// answer closes its connection, so stopping never waits for a kept-alive one.
class BackendTestServer {
public:
    enum class Fault {
        none,
        slow,         // answer only after slowDelay (cut short when the server stops)
        serverError,  // HTTP 500
        malformed,    // HTTP 200 with a body that is not JSON
    };

    struct RecordedRequest {
        std::string method;
        std::string path;
        std::string target;  // path and query exactly as sent
        std::multimap<std::string, std::string> params;  // decoded query parameters
        std::map<std::string, std::string> headers;      // apikey, authorization, prefer, content-type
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

    // Faults apply to requests whose path starts with pathPrefix ("" for all).
    void setFault(Fault fault, const std::string& pathPrefix = {});
    void setSlowDelay(std::chrono::milliseconds delay);

    // ---- authentication ----
    // Adds an account; answers its id.
    std::string addUser(const std::string& email, const std::string& password, bool confirmed = true,
                        nlohmann::ordered_json metadata = nlohmann::ordered_json::object());
    std::optional<std::string> userPassword(const std::string& email) const;
    bool userConfirmed(const std::string& email) const;
    // Lifetime of new access tokens (seconds).
    void setTokenLifetime(int seconds);
    // Sign-up answers with a session at once instead of asking for a confirmation.
    void setAutoConfirm(bool autoConfirm);
    std::optional<SentEmail> lastEmail(const std::string& email) const;
    // Number of access tokens that are still accepted.
    int activeSessions() const;

    // ---- REST tables ----
    // Inserts as the REST interface would (filling id, created_at, updated_at when missing).
    nlohmann::ordered_json insertRow(const std::string& table, nlohmann::ordered_json row);
    std::vector<nlohmann::ordered_json> rows(const std::string& table) const;
    void clearTable(const std::string& table);

    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requestsTo(const std::string& method, const std::string& pathPrefix) const;
    void clearRequests();

    // "2026-05-01T10:05:00.123456+00:00", the way the database writes time stamps.
    static std::string timestamp(std::chrono::system_clock::time_point at = std::chrono::system_clock::now());

private:
    struct State;
    std::unique_ptr<State> state_;
    int port_ = 0;
};
