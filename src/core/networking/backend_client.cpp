#include "core/networking/backend_client.h"

#include "core/networking/backend_errors.h"
#include "core/networking/backend_session_store.h"
#include "core/networking/connectivity_probe.h"
#include "core/state/effective_settings.h"

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroSignal>
#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

std::shared_ptr<BackendClient>& globalClient() {
    static std::shared_ptr<BackendClient> client;
    return client;
}

// Refresh when the session has less than this left; the timer ticks every 30 s.
constexpr std::chrono::seconds kRefreshMargin{90};
constexpr std::chrono::seconds kRequestMargin{10};
constexpr int kRefreshTickMs = 30000;

QString generateCodeVerifier() {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
    constexpr int size = sizeof(alphabet) - 1;
    QString verifier;
    verifier.reserve(64);
    for (int i = 0; i < 64; ++i) verifier.append(QLatin1Char(alphabet[QRandomGenerator::system()->bounded(size)]));
    return verifier;
}

QString codeChallenge(const QString& verifier) {
    const QByteArray digest = QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

std::optional<QString> textOf(const Json& json, const char* key) {
    if (!json.is_object()) return std::nullopt;
    auto it = json.find(key);
    if (it == json.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// A request body that cannot be rewound once any of it was read. Qt sends a request again
// on a new connection when the old one closes before the answer; for a request that is not
// safe to repeat the body refuses the rewind, and Qt reports the failure instead.
class SendOnceBody final : public QIODevice {
public:
    explicit SendOnceBody(QByteArray data) : data_(std::move(data)) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return data_.size(); }
    bool reset() override { return !read_ && QIODevice::reset(); }
    bool seek(qint64 position) override { return (!read_ || position == pos()) && QIODevice::seek(position); }

protected:
    qint64 readData(char* into, qint64 most) override {
        const qint64 count = std::min(most, static_cast<qint64>(data_.size()) - pos());
        if (count <= 0) return 0;
        std::memcpy(into, data_.constData() + pos(), static_cast<std::size_t>(count));
        read_ = true;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray data_;
    bool read_ = false;
};

bool safeToRepeat(const QByteArray& method) {
    return method == "GET" || method == "HEAD" || method == "OPTIONS" || method == "PUT" || method == "DELETE";
}

// "Retry-After" as seconds or as an HTTP date; none when missing, unreadable or already past.
std::optional<std::chrono::seconds> retryAfterOf(const QByteArray& header) {
    const QByteArray text = header.trimmed();
    if (text.isEmpty()) return std::nullopt;
    bool number = false;
    const qlonglong seconds = text.toLongLong(&number);
    if (number) return seconds > 0 ? std::optional(std::chrono::seconds(seconds)) : std::nullopt;
    const QDateTime at = QDateTime::fromString(QString::fromLatin1(text), Qt::RFC2822Date);
    if (!at.isValid()) return std::nullopt;
    const qint64 left = QDateTime::currentDateTimeUtc().secsTo(at);
    return left > 0 ? std::optional(std::chrono::seconds(left)) : std::nullopt;
}

AuthError authErrorFrom(const HttpResponse& response) {
    const Json body = Json::parse(response.body.toStdString(), nullptr, false);
    std::optional<QString> code = textOf(body, "error_code");
    // The versioned shape is {"code": "...", "message": "..."}; the older one has a number in "code".
    if (!code) code = textOf(body, "code");
    if (!code && body.is_object() && body.contains("weak_password")) code = QStringLiteral("weak_password");
    QString message;
    for (const char* key : {"msg", "message", "error_description", "error"}) {
        if (auto text = textOf(body, key)) {
            message = *text;
            break;
        }
    }
    if (message.isEmpty()) message = QStringLiteral("The auth service answered HTTP %1").arg(response.status);
    AuthError error(message, response.status, code);
    error.setRetryAfter(response.retryAfter);
    return error;
}

}  // namespace

BackendClient::BackendClient(BackendConfig config, const QString& sessionFilePath, QObject* parent)
    : QObject(parent),
      config_(std::move(config)),
      store_(std::make_unique<BackendSessionStore>(sessionFilePath)),
      network_(new QNetworkAccessManager(this)),
      refreshTimer_(new QTimer(this)) {
    refreshTimer_->setInterval(kRefreshTickMs);
    connect(refreshTimer_, &QTimer::timeout, this, &BackendClient::onRefreshTick);
    // "Remember login" decides whether the session outlives this run.
    store_->setKeepSession(EffectiveSettings::current().rememberLogin);
    connect(&EffectiveSettings::instance(), &EffectiveSettings::changed, this,
            [this] { store_->setKeepSession(EffectiveSettings::current().rememberLogin); });
}

BackendClient::~BackendClient() {
    // Waiting calls wake up, see that the client is gone and throw without touching it.
    *alive_ = false;
    const auto replies = std::exchange(inflight_, {});
    for (const auto& reply : replies)
        if (reply) reply->abort();
    Q_EMIT refreshSettled();
}

std::shared_ptr<BackendClient> BackendClient::initialize() {
    return initialize(BackendConfig::fromEnvironment(), BackendSessionStore::defaultPath());
}

std::shared_ptr<BackendClient> BackendClient::initialize(BackendConfig config, const QString& sessionFilePath) {
    auto client = std::make_shared<BackendClient>(std::move(config), sessionFilePath);
    globalClient() = client;
    client->start();
    return client;
}

std::shared_ptr<BackendClient> BackendClient::instance() {
    if (!globalClient()) throw std::logic_error("BackendClient.instance read before initialize().");
    return globalClient();
}

bool BackendClient::isInitialized() { return static_cast<bool>(globalClient()); }

void BackendClient::shutdown() { globalClient().reset(); }

QUrl BackendClient::endpoint(const QString& path) const {
    QUrl url = config_.url;
    url.setPath(config_.url.path() + path);
    return url;
}

// ---- transport ----------------------------------------------------------------------

QCoro::Task<HttpResponse> BackendClient::send(HttpRequest request) {
    auto alive = alive_;
    std::chrono::milliseconds left = request.timeout;
    if (request.url.scheme() == QLatin1String("https")) {
        // Without a network the host name does not resolve: asked first, an offline start never
        // loads TLS (several MiB held for the rest of the process) only to learn that. The
        // answer stays in the look-up cache, which the request's own look-up reads.
        QElapsedTimer looking;
        looking.start();
        auto lookup = ConnectivityProbe::hasConnectivity(request.url.host(), int(request.timeout.count()));
        const bool resolved = co_await std::move(lookup);
        if (!*alive) throw BackendError(QStringLiteral("The backend client was shut down."));
        const auto spent = std::chrono::milliseconds(looking.elapsed());
        if (!resolved && spent >= request.timeout)
            throw BackendTransportError(
                QStringLiteral("Timeout: no answer from the backend within %1 ms").arg(request.timeout.count()), true);
        if (!resolved)
            throw BackendTransportError(QStringLiteral("Network error: Host %1 not found").arg(request.url.host()),
                                        false);
        left -= spent;
    }
    QNetworkRequest networkRequest(request.url);
    networkRequest.setRawHeader("apikey", config_.apiKey.toUtf8());
    for (const auto& [name, value] : request.headers) networkRequest.setRawHeader(name, value);
    if (!request.body.isEmpty() && !networkRequest.hasRawHeader("Content-Type"))
        networkRequest.setRawHeader("Content-Type", "application/json");
    networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);

    QPointer<QNetworkReply> reply;
    if (!request.body.isEmpty() && !safeToRepeat(request.method)) {
        auto* body = new SendOnceBody(request.body);
        networkRequest.setHeader(QNetworkRequest::ContentLengthHeader, body->size());
        reply = network_->sendCustomRequest(networkRequest, request.method, body);
        body->setParent(reply.data());
    } else {
        reply = network_->sendCustomRequest(networkRequest, request.method, request.body);
    }
    inflight_.push_back(reply);
    // A precise timer of our own: a coarse one may give up 5 % early. The abort is queued so
    // that this coroutine never resumes inside the timer's own signal.
    auto timedOut = std::make_shared<bool>(false);
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, reply.data(), [timedOut, reply] {
        *timedOut = true;
        QMetaObject::invokeMethod(
            reply.data(),
            [reply] {
                if (reply) reply->abort();
            },
            Qt::QueuedConnection);
    });
    deadline.start(left);
    co_await qCoro(reply.data()).waitForFinished();
    if (!*alive) {
        if (reply) reply->deleteLater();
        throw BackendError(QStringLiteral("The backend client was shut down."));
    }
    deadline.stop();
    std::erase_if(inflight_, [&](const QPointer<QNetworkReply>& r) { return !r || r == reply; });
    if (!reply) throw BackendTransportError(QStringLiteral("Network error: the request was cancelled"), false);
    if (*timedOut) {
        reply->deleteLater();
        throw BackendTransportError(
            QStringLiteral("Timeout: no answer from the backend within %1 ms").arg(request.timeout.count()), true);
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        const QString reason = reply->errorString();
        reply->deleteLater();
        throw BackendTransportError(QStringLiteral("Network error: ") + reason, false);
    }
    HttpResponse response{status.toInt(), reply->readAll(), retryAfterOf(reply->rawHeader("Retry-After"))};
    reply->deleteLater();
    co_return response;
}

// ---- session ------------------------------------------------------------------------

QCoro::Task<> BackendClient::start(bool autoRefresh) {
    if (started_) co_return;
    started_ = true;
    auto alive = alive_;
    if (autoRefresh) refreshTimer_->start();
    if (auto session = store_->session(); session && session->expiresWithin(kRefreshMargin)) {
        co_await refreshQuietly();
        if (!*alive) co_return;
    }
    notify(AuthChangeEvent::initialSession);
}

std::optional<BackendSession> BackendClient::currentSession() const { return store_->session(); }

std::optional<BackendUser> BackendClient::currentUser() const {
    auto session = store_->session();
    if (!session) return std::nullopt;
    return session->user;
}

void BackendClient::notify(AuthChangeEvent event) {
    last_ = AuthStateChange{event, store_->session()};
    ++sequence_;
    Q_EMIT authStateChanged(*last_);
}

QMetaObject::Connection BackendClient::onAuthStateChange(QObject* context,
                                                         std::function<void(const AuthStateChange&)> listener) {
    // The sequence number of the newest change this listener has seen, so that a replay
    // never arrives after a newer change.
    auto seen = std::make_shared<quint64>(0);
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection =
        connect(this, &BackendClient::authStateChanged, context, [this, listener, seen](const AuthStateChange& change) {
            *seen = sequence_;
            listener(change);
        });
    if (last_) {
        const quint64 replayed = sequence_;
        QPointer<BackendClient> self(this);
        QTimer::singleShot(0, context, [self, listener, seen, connection, replayed] {
            if (!self || !*connection || *seen >= replayed || !self->last_) return;
            *seen = replayed;
            listener(*self->last_);
        });
    }
    return *connection;
}

void BackendClient::onRefreshTick() {
    auto session = store_->session();
    if (session && !refreshing_ && session->expiresWithin(kRefreshMargin)) refreshQuietly();
}

QCoro::Task<> BackendClient::refreshQuietly() {
    try {
        co_await refreshSession();
    } catch (const std::exception&) {
        // refreshSession already dropped a session the service refused; a network failure
        // keeps it for the next attempt.
    }
}

QCoro::Task<AuthResponse> BackendClient::refreshSession(std::chrono::milliseconds timeout) {
    auto alive = alive_;
    if (refreshing_) {
        co_await qCoro(this, &BackendClient::refreshSettled);
        if (!*alive) throw BackendError(QStringLiteral("The backend client was shut down."));
        auto session = store_->session();
        if (!session)
            throw AuthError(QStringLiteral("Auth session missing!"), 400, QStringLiteral("session_not_found"));
        co_return AuthResponse{session, session->user};
    }
    auto session = store_->session();
    if (!session) throw AuthError(QStringLiteral("Auth session missing!"), 400, QStringLiteral("session_not_found"));

    refreshing_ = true;
    try {
        // Arguments are built first: braced lists inside a co_await expression trip GCC 12.
        QueryItems query{{QStringLiteral("grant_type"), QStringLiteral("refresh_token")}};
        Json body{{"refresh_token", session->refreshToken.toStdString()}};
        const Json answer = co_await authRequest("POST", QStringLiteral("/token"), std::move(query), std::move(body),
                                                 std::nullopt, timeout);
        if (!*alive) throw BackendError(QStringLiteral("The backend client was shut down."));
        AuthResponse response = acceptSession(answer, AuthChangeEvent::tokenRefreshed);
        refreshing_ = false;
        Q_EMIT refreshSettled();
        co_return response;
    } catch (const AuthError& error) {
        if (*alive) {
            refreshing_ = false;
            // The service refused the refresh token: the session is over.
            if (!error.retryable() && store_->session()) {
                store_->setSession(std::nullopt);
                notify(AuthChangeEvent::signedOut);
            }
            Q_EMIT refreshSettled();
        }
        throw;
    } catch (...) {
        if (*alive) {
            refreshing_ = false;
            Q_EMIT refreshSettled();
        }
        throw;
    }
}

QCoro::Task<QString> BackendClient::bearerToken(std::chrono::milliseconds timeout) {
    auto alive = alive_;
    auto session = store_->session();
    // A copy: QCoro 0.8 moves from any non-const lvalue given to co_return.
    QString key = config_.apiKey;
    if (!session) co_return key;
    if (session->expiresWithin(kRequestMargin)) {
        try {
            co_await refreshSession(timeout);
        } catch (const std::exception&) {
            // the request goes out with what is there; the service will say no if it must
        }
        if (!*alive) throw BackendError(QStringLiteral("The backend client was shut down."));
        session = store_->session();
        if (!session) co_return key;
    }
    co_return session->accessToken;
}

// ---- authentication -----------------------------------------------------------------

QCoro::Task<Json> BackendClient::authRequest(QByteArray method, QString path, QueryItems query,
                                             std::optional<Json> body, std::optional<QString> bearer,
                                             std::chrono::milliseconds timeout) {
    HttpRequest request;
    request.method = std::move(method);
    request.url = endpoint(QStringLiteral("/auth/v1") + path);
    if (!query.empty()) {
        QUrlQuery urlQuery;
        for (const auto& [key, value] : query)
            urlQuery.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(key)),
                                  QString::fromLatin1(QUrl::toPercentEncoding(value)));
        request.url.setQuery(urlQuery.query(QUrl::FullyEncoded), QUrl::StrictMode);
    }
    request.headers.emplace_back("Authorization", "Bearer " + bearer.value_or(config_.apiKey).toUtf8());
    request.headers.emplace_back("Accept", "application/json");
    // The error shape the service's own client libraries ask for: {"code", "message"}.
    request.headers.emplace_back("X-Supabase-Api-Version", "2024-01-01");
    if (body) request.body = QByteArray::fromStdString(body->dump());
    request.timeout = timeout;

    HttpResponse response;
    try {
        response = co_await send(std::move(request));
    } catch (const BackendTransportError& error) {
        throw AuthError(error.text(), 0, std::nullopt, error.kind());
    }
    if (!response.isSuccess()) throw authErrorFrom(response);
    if (response.body.trimmed().isEmpty()) co_return Json(nullptr);
    Json answer = Json::parse(response.body.toStdString(), nullptr, false);
    if (answer.is_discarded())
        throw AuthError(QStringLiteral("Malformed answer from the auth service"), response.status, std::nullopt,
                        BackendFailureKind::badAnswer);
    co_return answer;
}

AuthResponse BackendClient::acceptSession(const Json& answer, std::optional<AuthChangeEvent> event) {
    AuthResponse response;
    try {
        if (answer.is_object() && answer.contains("access_token")) {
            response.session = BackendSession::fromJson(answer);
            response.user = response.session->user;
        } else if (answer.is_object() && answer.contains("user") && answer.at("user").is_object()) {
            response.user = BackendUser::fromJson(answer.at("user"));
        } else if (answer.is_object() && answer.contains("id")) {
            response.user = BackendUser::fromJson(answer);
        }
    } catch (const BackendError& error) {
        throw AuthError(error.text(), 200, std::nullopt, BackendFailureKind::badAnswer);
    }
    if (response.session) {
        store_->setSession(response.session);
        if (event) notify(*event);
    }
    return response;
}

QCoro::Task<AuthResponse> BackendClient::signInWithPassword(QString email, QString password,
                                                            std::chrono::milliseconds timeout) {
    auto alive = alive_;
    QueryItems query{{QStringLiteral("grant_type"), QStringLiteral("password")}};
    Json body{{"email", email.toStdString()}, {"password", password.toStdString()}};
    const Json answer = co_await authRequest("POST", QStringLiteral("/token"), std::move(query), std::move(body),
                                             std::nullopt, timeout);
    if (!*alive) throw BackendError(QStringLiteral("The backend client was shut down."));
    co_return acceptSession(answer, AuthChangeEvent::signedIn);
}

QCoro::Task<AuthResponse> BackendClient::signUp(QString email, QString password, std::optional<Json> data,
                                                std::optional<QString> emailRedirectTo,
                                                std::chrono::milliseconds timeout) {
    auto alive = alive_;
    const QString verifier = generateCodeVerifier();
    store_->setCodeVerifier(BackendSessionStore::PendingVerifier{verifier, false});
    Json body{{"email", email.toStdString()},
              {"password", password.toStdString()},
              {"code_challenge", codeChallenge(verifier).toStdString()},
              {"code_challenge_method", "s256"}};
    if (data) body["data"] = *data;
    QueryItems query;
    if (emailRedirectTo) query.emplace_back(QStringLiteral("redirect_to"), *emailRedirectTo);
    const Json answer = co_await authRequest("POST", QStringLiteral("/signup"), std::move(query), std::move(body),
                                             std::nullopt, timeout);
    if (!*alive) throw BackendError(QStringLiteral("The backend client was shut down."));
    AuthResponse response = acceptSession(answer, AuthChangeEvent::signedIn);
    if (response.session) store_->setCodeVerifier(std::nullopt);
    co_return response;
}

QCoro::Task<> BackendClient::resend(OtpType type, QString email, std::optional<QString> emailRedirectTo,
                                    std::chrono::milliseconds timeout) {
    QueryItems query;
    if (emailRedirectTo) query.emplace_back(QStringLiteral("redirect_to"), *emailRedirectTo);
    Json body{{"email", email.toStdString()}, {"type", OtpTypes::wireName(type).toStdString()}};
    co_await authRequest("POST", QStringLiteral("/resend"), std::move(query), std::move(body), std::nullopt, timeout);
}

QCoro::Task<> BackendClient::resetPasswordForEmail(QString email, std::optional<QString> redirectTo,
                                                   std::chrono::milliseconds timeout) {
    const QString verifier = generateCodeVerifier();
    store_->setCodeVerifier(BackendSessionStore::PendingVerifier{verifier, true});
    QueryItems query;
    if (redirectTo) query.emplace_back(QStringLiteral("redirect_to"), *redirectTo);
    Json body{{"email", email.toStdString()},
              {"code_challenge", codeChallenge(verifier).toStdString()},
              {"code_challenge_method", "s256"}};
    co_await authRequest("POST", QStringLiteral("/recover"), std::move(query), std::move(body), std::nullopt, timeout);
}

QCoro::Task<AuthResponse> BackendClient::verifyOtp(QString email, QString token, OtpType type,
                                                   std::chrono::milliseconds timeout) {
    auto alive = alive_;
    Json body{{"email", email.toStdString()},
              {"token", token.toStdString()},
              {"type", OtpTypes::wireName(type).toStdString()}};
    const Json answer =
        co_await authRequest("POST", QStringLiteral("/verify"), QueryItems{}, std::move(body), std::nullopt, timeout);
    if (!*alive) throw BackendError(QStringLiteral("The backend client was shut down."));
    co_return acceptSession(answer,
                            type == OtpType::recovery ? AuthChangeEvent::passwordRecovery : AuthChangeEvent::signedIn);
}

QCoro::Task<AuthResponse> BackendClient::exchangeCodeForSession(QString authCode, std::chrono::milliseconds timeout) {
    auto alive = alive_;
    const auto pending = store_->codeVerifier();
    if (!pending)
        throw AuthError(QStringLiteral("Code verifier not found: open the link on the computer that asked for it."), 0,
                        QStringLiteral("pkce_verifier_missing"));
    Json answer;
    QueryItems query{{QStringLiteral("grant_type"), QStringLiteral("pkce")}};
    Json body{{"auth_code", authCode.toStdString()}, {"code_verifier", pending->verifier.toStdString()}};
    try {
        answer = co_await authRequest("POST", QStringLiteral("/token"), std::move(query), std::move(body), std::nullopt,
                                      timeout);
    } catch (const AuthError& error) {
        // A refused code cannot be tried again with this verifier; a lost request can.
        if (*alive && !error.retryable()) store_->setCodeVerifier(std::nullopt);
        throw;
    }
    if (!*alive) throw BackendError(QStringLiteral("The backend client was shut down."));
    store_->setCodeVerifier(std::nullopt);
    AuthResponse response = acceptSession(
        answer, pending->passwordRecovery ? AuthChangeEvent::passwordRecovery : AuthChangeEvent::signedIn);
    if (!response.session)
        throw AuthError(QStringLiteral("The auth service answered without a session"), 200, std::nullopt,
                        BackendFailureKind::badAnswer);
    co_return response;
}

QCoro::Task<AuthResponse> BackendClient::getSessionFromUrl(QUrl url, std::chrono::milliseconds timeout) {
    QUrlQuery params(url.query(QUrl::FullyEncoded));
    const QUrlQuery fragment(url.fragment(QUrl::FullyEncoded));
    for (const auto& item : fragment.queryItems(QUrl::FullyEncoded))
        if (!params.hasQueryItem(item.first)) params.addQueryItem(item.first, item.second);
    // The service writes its redirect parameters form-encoded: "+" is a blank.
    auto value = [&](const char* key) -> std::optional<QString> {
        const QString name = QString::fromLatin1(key);
        if (!params.hasQueryItem(name)) return std::nullopt;
        QString raw = params.queryItemValue(name, QUrl::FullyEncoded);
        raw.replace(QLatin1Char('+'), QLatin1Char(' '));
        return QUrl::fromPercentEncoding(raw.toUtf8());
    };
    const auto errorDescription = value("error_description");
    const auto errorCode = value("error_code");
    const auto error = value("error");
    if (errorDescription || errorCode || error) {
        throw AuthError(errorDescription.value_or(
                            error.value_or(QStringLiteral("Error in the link with an unspecified description"))),
                        0, errorCode ? errorCode : error);
    }
    const auto code = value("code");
    if (!code || code->isEmpty()) throw AuthError(QStringLiteral("No code detected in the link."), 0);
    co_return co_await exchangeCodeForSession(*code, timeout);
}

QCoro::Task<BackendUser> BackendClient::updateUser(Json attributes, std::chrono::milliseconds timeout) {
    auto alive = alive_;
    if (!store_->session())
        throw AuthError(QStringLiteral("Auth session missing!"), 400, QStringLiteral("session_not_found"));
    const QString token = co_await bearerToken(timeout);
    if (!*alive) throw BackendError(QStringLiteral("The backend client was shut down."));
    const Json answer =
        co_await authRequest("PUT", QStringLiteral("/user"), QueryItems{}, std::move(attributes), token, timeout);
    if (!*alive) throw BackendError(QStringLiteral("The backend client was shut down."));
    BackendUser user;
    try {
        user = BackendUser::fromJson(answer);
    } catch (const BackendError& error) {
        throw AuthError(error.text(), 200, std::nullopt, BackendFailureKind::badAnswer);
    }
    if (auto session = store_->session()) {
        session->user = user;
        store_->setSession(session);
    }
    notify(AuthChangeEvent::userUpdated);
    co_return user;
}

QCoro::Task<> BackendClient::signOut(std::chrono::milliseconds timeout) {
    const auto session = store_->session();
    store_->clear();
    notify(AuthChangeEvent::signedOut);
    if (!session) co_return;
    QueryItems query{{QStringLiteral("scope"), QStringLiteral("local")}};
    try {
        co_await authRequest("POST", QStringLiteral("/logout"), std::move(query), std::nullopt, session->accessToken,
                             timeout);
    } catch (const AuthError& error) {
        // The service no longer knows the session: that is signed out too.
        if (error.status() == 401 || error.status() == 403 || error.status() == 404) co_return;
        throw;
    }
}

RestQuery BackendClient::from(const QString& table) { return RestQuery(shared_from_this(), table); }
