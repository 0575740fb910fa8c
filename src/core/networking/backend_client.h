#pragma once

#include "core/networking/backend_config.h"
#include "core/networking/backend_session.h"
#include "core/networking/rest_query.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class BackendSessionStore;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    std::chrono::milliseconds timeout{20000};
};

struct HttpResponse {
    int status = 0;
    QByteArray body;
    // The wait the service asked for with "Retry-After", when it gave one.
    std::optional<std::chrono::seconds> retryAfter;
    bool isSuccess() const { return status >= 200 && status < 300; }
};

// The one client of the hosted backend: its authentication service ("/auth/v1") and its
// REST interface over tables ("/rest/v1/<table>"). Sign-in uses the PKCE flow, the session
// is refreshed automatically, and links are never searched for sessions on their own.
//
// Every call has a time-out and throws on failure: AuthError for the authentication
// service (also when the request could not be sent), RestError for an error answer of the
// REST interface, BackendTransportError when a REST request got no answer, BackendError
// for a malformed answer; each names its BackendFailureKind. Callers are data sources,
// which turn these into Failures.
//
// A request that is not safe to repeat (POST, PATCH) goes out once: when its connection
// closes without an answer the call fails, and whether to try again is the user's choice.
class BackendClient : public QObject, public std::enable_shared_from_this<BackendClient> {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{20000};

    BackendClient(BackendConfig config, const QString& sessionFilePath, QObject* parent = nullptr);
    ~BackendClient() override;

    // The process-wide client. initialize() reads AMBREL_BACKEND_URL and AMBREL_BACKEND_KEY
    // (built-in values otherwise), keeps the session in BackendSessionStore::defaultPath(),
    // and starts restoring a stored session without waiting for it. Throws
    // std::invalid_argument for an unusable URL setting.
    static std::shared_ptr<BackendClient> initialize();
    static std::shared_ptr<BackendClient> initialize(BackendConfig config, const QString& sessionFilePath);
    // Throws std::logic_error before initialize().
    static std::shared_ptr<BackendClient> instance();
    static bool isInitialized();
    // Drops the process-wide client; call it before the QApplication goes away (at exit).
    static void shutdown();

    const BackendConfig& config() const { return config_; }

    // Restores the stored session (refreshing it when it has expired), announces
    // INITIAL_SESSION and, with autoRefresh, keeps refreshing the session before it expires.
    // Never throws; runs once.
    QCoro::Task<> start(bool autoRefresh = true);

    // ---- authentication -------------------------------------------------------------
    // Read synchronously; no network.
    std::optional<BackendSession> currentSession() const;
    std::optional<BackendUser> currentUser() const;
    // The latest auth-state change, none before start() has announced the initial session.
    std::optional<AuthStateChange> lastAuthStateChange() const { return last_; }

    // Calls listener for every auth-state change, starting with the latest one (delivered
    // from the event loop, unless a newer change reaches the listener first). The listener
    // stops with the returned connection or with context.
    QMetaObject::Connection onAuthStateChange(QObject* context, std::function<void(const AuthStateChange&)> listener);

    QCoro::Task<AuthResponse> signInWithPassword(QString email, QString password,
                                                 std::chrono::milliseconds timeout = kDefaultTimeout);
    // data: user metadata, sent only when given. The confirmation link leads to emailRedirectTo.
    QCoro::Task<AuthResponse> signUp(QString email, QString password, std::optional<nlohmann::ordered_json> data,
                                     std::optional<QString> emailRedirectTo,
                                     std::chrono::milliseconds timeout = kDefaultTimeout);
    QCoro::Task<> resend(OtpType type, QString email, std::optional<QString> emailRedirectTo,
                         std::chrono::milliseconds timeout = kDefaultTimeout);
    QCoro::Task<> resetPasswordForEmail(QString email, std::optional<QString> redirectTo,
                                        std::chrono::milliseconds timeout = kDefaultTimeout);
    // A verified recovery code announces PASSWORD_RECOVERY, any other SIGNED_IN.
    QCoro::Task<AuthResponse> verifyOtp(QString email, QString token, OtpType type,
                                        std::chrono::milliseconds timeout = kDefaultTimeout);
    // Trades the one-time code of an e-mail link for a session, with the stored verifier.
    QCoro::Task<AuthResponse> exchangeCodeForSession(QString authCode,
                                                     std::chrono::milliseconds timeout = kDefaultTimeout);
    // Reads a callback link: an error in it becomes an AuthError; its "code" is exchanged.
    QCoro::Task<AuthResponse> getSessionFromUrl(QUrl url, std::chrono::milliseconds timeout = kDefaultTimeout);
    // attributes such as {"password": "..."}; needs a session.
    QCoro::Task<BackendUser> updateUser(nlohmann::ordered_json attributes,
                                        std::chrono::milliseconds timeout = kDefaultTimeout);
    QCoro::Task<AuthResponse> refreshSession(std::chrono::milliseconds timeout = kDefaultTimeout);
    // Drops the local session first (announcing SIGNED_OUT), then ends it on the service.
    // Answers 401, 403 and 404 count as signed out; other failures are thrown.
    QCoro::Task<> signOut(std::chrono::milliseconds timeout = kDefaultTimeout);

    // ---- REST ------------------------------------------------------------------------
    // A query on a table; see RestQuery.
    RestQuery from(const QString& table);

    // The bearer for the next request: the session's access token (refreshed first, within
    // timeout, when it is about to expire), else the publishable key.
    QCoro::Task<QString> bearerToken(std::chrono::milliseconds timeout = kDefaultTimeout);

    // One HTTP exchange with the "apikey" header added. Throws BackendTransportError
    // without an answer or after the request's time-out. Sends a POST or PATCH at most once.
    QCoro::Task<HttpResponse> send(HttpRequest request);

    QUrl endpoint(const QString& path) const;

Q_SIGNALS:
    void authStateChanged(const AuthStateChange& change);
    void refreshSettled();

private:
    using QueryItems = std::vector<std::pair<QString, QString>>;
    QCoro::Task<nlohmann::ordered_json> authRequest(QByteArray method, QString path, QueryItems query,
                                                    std::optional<nlohmann::ordered_json> body,
                                                    std::optional<QString> bearer, std::chrono::milliseconds timeout);
    AuthResponse acceptSession(const nlohmann::ordered_json& answer, std::optional<AuthChangeEvent> event);
    void notify(AuthChangeEvent event);
    void onRefreshTick();
    QCoro::Task<> refreshQuietly();

    BackendConfig config_;
    std::unique_ptr<BackendSessionStore> store_;
    QNetworkAccessManager* network_;
    QTimer* refreshTimer_;
    std::vector<QPointer<QNetworkReply>> inflight_;
    std::optional<AuthStateChange> last_;
    quint64 sequence_ = 0;
    bool started_ = false;
    bool refreshing_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
