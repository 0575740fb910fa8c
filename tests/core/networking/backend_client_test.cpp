#include "core/networking/backend_client.h"
#include "core/networking/backend_errors.h"
#include "core/networking/backend_session_store.h"
#include "core/state/effective_settings.h"
#include "core/storage/preference_store.h"
#include "support/backend_test_server.h"
#include "support/test_env.h"
#include "support/wait_for_error.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

QString readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

class BackendClientTest : public ::testing::Test {
protected:
    void SetUp() override { client = makeClient(); }
    void TearDown() override { client.reset(); }  // before the server, see BackendTestServer

    std::shared_ptr<BackendClient> makeClient() {
        auto made = std::make_shared<BackendClient>(BackendConfig::make(server.url(), BackendTestServer::kApiKey),
                                                    sessionPath());
        QObject::connect(made.get(), &BackendClient::authStateChanged, made.get(),
                         [this](const AuthStateChange& change) { events.push_back(change.event); });
        return made;
    }
    QString sessionPath() const { return dir.filePath(QStringLiteral("session.json")); }

    BackendTestServer server;
    QTemporaryDir dir;
    std::shared_ptr<BackendClient> client;
    std::vector<AuthChangeEvent> events;
};

// "Remember login" off: the session serves this run and is gone from the file, so a new
// start signs in again; turned on, it is written again.
TEST_F(BackendClientTest, WithoutRememberLoginTheSessionIsNotKeptAcrossRestarts) {
    server.addUser("ann@shop.test", "secret-1");
    EffectiveSettingsValues settings;
    settings.rememberLogin = false;
    EffectiveSettings::instance().set(settings);
    const AuthResponse response = TestEnv::wait(client->signInWithPassword("ann@shop.test", "secret-1"));
    ASSERT_TRUE(client->currentSession());
    EXPECT_FALSE(readFile(sessionPath()).contains(response.session->accessToken));
    EXPECT_FALSE(BackendSessionStore(sessionPath()).session());

    settings.rememberLogin = true;
    EffectiveSettings::instance().set(settings);
    EXPECT_TRUE(BackendSessionStore(sessionPath()).session());
    // Turned off while signed in, the stored session goes at once.
    settings.rememberLogin = false;
    EffectiveSettings::instance().set(settings);
    EXPECT_FALSE(BackendSessionStore(sessionPath()).session());
    EXPECT_TRUE(client->currentSession());
    EffectiveSettings::instance().set({});
}

TEST_F(BackendClientTest, PasswordSignInKeepsTheSessionInAnOwnerOnlyFileOnly) {
    server.addUser("ann@shop.test", "secret-1");

    const AuthResponse response = TestEnv::wait(client->signInWithPassword("ann@shop.test", "secret-1"));

    ASSERT_TRUE(response.session && response.user);
    EXPECT_EQ(response.user->email, QStringLiteral("ann@shop.test"));
    EXPECT_TRUE(response.user->emailConfirmedAt.has_value());
    ASSERT_TRUE(client->currentSession());
    EXPECT_EQ(client->currentSession()->accessToken, response.session->accessToken);
    EXPECT_EQ(events, std::vector{AuthChangeEvent::signedIn});

    const auto permissions = QFile::permissions(sessionPath());
    EXPECT_TRUE(permissions & QFileDevice::ReadOwner);
    EXPECT_FALSE(permissions &
                 (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther));
    EXPECT_TRUE(readFile(sessionPath()).contains(response.session->accessToken));
    EXPECT_FALSE(readFile(PreferenceStore::defaultPath()).contains(response.session->accessToken));
    EXPECT_FALSE(TestEnv::readDebugLog().contains(response.session->accessToken));

    const auto sent = server.requestsTo("POST", "/auth/v1/token").back();
    EXPECT_EQ(sent.params.find("grant_type")->second, "password");
    EXPECT_EQ(sent.headers.at("apikey"), BackendTestServer::kApiKey);
}

TEST_F(BackendClientTest, RefusedSignInsCarryTheServiceCodes) {
    server.addUser("ann@shop.test", "secret-1");
    server.addUser("new@shop.test", "secret-1", /*confirmed=*/false);

    const struct {
        const char* email;
        const char* password;
        const char* code;
    } cases[] = {
        {"ann@shop.test", "wrong-pass", "invalid_credentials"},
        {"nobody@shop.test", "secret-1", "invalid_credentials"},
        {"new@shop.test", "secret-1", "email_not_confirmed"},
    };
    for (const auto& c : cases) {
        const auto error = waitForError<AuthError>(client->signInWithPassword(c.email, c.password));
        EXPECT_EQ(error.code(), QString::fromLatin1(c.code)) << c.email;
        EXPECT_EQ(error.status(), 400);
        EXPECT_FALSE(error.retryable());
    }
    EXPECT_FALSE(client->currentSession());
    EXPECT_TRUE(events.empty());
}

TEST_F(BackendClientTest, SignUpLinkIsExchangedWithTheStoredVerifier) {
    const AuthResponse signedUp = TestEnv::wait(
        client->signUp("bob@shop.test", "secret-1", Json{{"name", "Bob"}}, QStringLiteral("corvanedesk://auth")));

    EXPECT_FALSE(signedUp.session);
    ASSERT_TRUE(signedUp.user);
    EXPECT_FALSE(signedUp.user->emailConfirmedAt);
    EXPECT_EQ(signedUp.user->userMetadata.value("name", ""), "Bob");
    const auto sent = server.requestsTo("POST", "/auth/v1/signup").back();
    EXPECT_EQ(sent.params.find("redirect_to")->second, "corvanedesk://auth");
    EXPECT_EQ(Json::parse(sent.body).value("code_challenge_method", ""), "s256");

    const auto mail = server.lastEmail("bob@shop.test");
    ASSERT_TRUE(mail);
    const QUrl link(QString::fromStdString(mail->link));
    EXPECT_EQ(link.scheme(), QStringLiteral("corvanedesk"));

    const AuthResponse exchanged = TestEnv::wait(client->getSessionFromUrl(link));
    ASSERT_TRUE(exchanged.session);
    EXPECT_TRUE(exchanged.user->emailConfirmedAt.has_value());
    EXPECT_EQ(events, std::vector{AuthChangeEvent::signedIn});
    EXPECT_FALSE(readFile(sessionPath()).contains(QStringLiteral("\"code_verifier\":\"")));

    // The code was used up, and so was the verifier.
    const auto again = waitForError<AuthError>(client->getSessionFromUrl(link));
    EXPECT_EQ(again.code(), QStringLiteral("pkce_verifier_missing"));
}

TEST_F(BackendClientTest, ResetLinkAndRecoveryCodeBothAnnouncePasswordRecovery) {
    server.addUser("ann@shop.test", "secret-1");

    TestEnv::wait(client->resetPasswordForEmail("ann@shop.test", QStringLiteral("corvanedesk://auth")));
    const auto mail = server.lastEmail("ann@shop.test");
    ASSERT_TRUE(mail && mail->type == "recovery");
    TestEnv::wait(client->getSessionFromUrl(QUrl(QString::fromStdString(mail->link))));
    EXPECT_EQ(events.back(), AuthChangeEvent::passwordRecovery);

    // The administrator recovery: no redirect, the user types the code from the e-mail.
    TestEnv::wait(client->signOut());
    server.advanceClock(61s);  // past the service's limit of one e-mail a minute per address
    TestEnv::wait(client->resetPasswordForEmail("ann@shop.test", std::nullopt));
    EXPECT_EQ(server.requestsTo("POST", "/auth/v1/recover").back().params.count("redirect_to"), 0u);
    const auto code = server.lastEmail("ann@shop.test")->otp;

    const auto refused = waitForError<AuthError>(client->verifyOtp("ann@shop.test", "000000", OtpType::recovery));
    EXPECT_EQ(refused.code(), QStringLiteral("otp_expired"));
    EXPECT_EQ(refused.status(), 403);

    const AuthResponse verified =
        TestEnv::wait(client->verifyOtp("ann@shop.test", QString::fromStdString(code), OtpType::recovery));
    ASSERT_TRUE(verified.session);
    EXPECT_EQ(events.back(), AuthChangeEvent::passwordRecovery);

    TestEnv::wait(client->updateUser(Json{{"password", "better-2"}}));
    EXPECT_EQ(events.back(), AuthChangeEvent::userUpdated);
    EXPECT_EQ(server.userPassword("ann@shop.test"), "better-2");
    const auto same = waitForError<AuthError>(client->updateUser(Json{{"password", "better-2"}}));
    EXPECT_EQ(same.code(), QStringLiteral("same_password"));
}

TEST_F(BackendClientTest, CallbackLinksWithoutACodeAreRefused) {
    const struct {
        const char* link;
        const char* message;
        std::optional<QString> code;
    } cases[] = {
        {"corvanedesk://auth", "No code detected in the link.", std::nullopt},
        {"corvanedesk://auth?error=access_denied&error_code=otp_expired&error_description=Email+link+is+invalid+or+has+expired",
         "Email link is invalid or has expired", QStringLiteral("otp_expired")},
        {"corvanedesk://auth#error=access_denied&error_description=Link%20expired", "Link expired",
         QStringLiteral("access_denied")},
    };
    for (const auto& c : cases) {
        const auto error = waitForError<AuthError>(client->getSessionFromUrl(QUrl(QString::fromLatin1(c.link))));
        EXPECT_EQ(error.message(), QString::fromLatin1(c.message)) << c.link;
        EXPECT_EQ(error.code(), c.code) << c.link;
    }
    EXPECT_TRUE(server.requestsTo("POST", "/auth/v1/token").empty());
}

TEST_F(BackendClientTest, StartRestoresTheStoredSessionAndRefreshesAnExpiredOne) {
    server.addUser("ann@shop.test", "secret-1");
    server.setTokenLifetime(30);  // inside the refresh margin
    TestEnv::wait(client->signInWithPassword("ann@shop.test", "secret-1"));
    const QString firstToken = client->currentSession()->accessToken;
    client.reset();
    events.clear();

    server.setTokenLifetime(3600);
    client = makeClient();
    std::vector<AuthStateChange> seen;
    client->onAuthStateChange(client.get(), [&](const AuthStateChange& change) { seen.push_back(change); });
    TestEnv::wait(client->start(/*autoRefresh=*/false));

    EXPECT_EQ(events, (std::vector{AuthChangeEvent::tokenRefreshed, AuthChangeEvent::initialSession}));
    ASSERT_TRUE(client->currentSession());
    EXPECT_NE(client->currentSession()->accessToken, firstToken);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen.back().session.has_value());

    // A listener that comes later hears the latest change first.
    std::vector<AuthChangeEvent> late;
    client->onAuthStateChange(client.get(), [&](const AuthStateChange& change) { late.push_back(change.event); });
    EXPECT_TRUE(late.empty());
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !late.empty(); }));
    EXPECT_EQ(late, std::vector{AuthChangeEvent::initialSession});
}

TEST_F(BackendClientTest, AReplacedRefreshTokenWorksBrieflyThenEndsTheWholeSession) {
    server.addUser("ann@shop.test", "secret-1");
    TestEnv::wait(client->signInWithPassword("ann@shop.test", "secret-1"));
    const QString copy = dir.filePath(QStringLiteral("copy.json"));
    ASSERT_TRUE(QFile::copy(sessionPath(), copy));
    TestEnv::wait(client->refreshSession());  // replaces the refresh token the copy holds
    EXPECT_EQ(events.back(), AuthChangeEvent::tokenRefreshed);

    auto makeStale = [&] {
        auto made =
            std::make_shared<BackendClient>(BackendConfig::make(server.url(), BackendTestServer::kApiKey), copy);
        return made;
    };
    // Within the reuse interval the old token answers the session's current one.
    auto stale = makeStale();
    const AuthResponse reused = TestEnv::wait(stale->refreshSession());
    ASSERT_TRUE(reused.session);
    EXPECT_EQ(reused.session->refreshToken, client->currentSession()->refreshToken);
    stale.reset();

    // Past it, the old token is taken for a stolen one: refused, and the session is over
    // for every holder.
    ASSERT_TRUE(QFile::copy(sessionPath(), dir.filePath(QStringLiteral("current.json"))));
    QFile::remove(copy);
    ASSERT_TRUE(QFile::copy(dir.filePath(QStringLiteral("current.json")), copy));
    TestEnv::wait(client->refreshSession());
    server.advanceClock(11s);
    stale = makeStale();
    std::vector<AuthChangeEvent> staleEvents;
    QObject::connect(stale.get(), &BackendClient::authStateChanged, stale.get(),
                     [&](const AuthStateChange& change) { staleEvents.push_back(change.event); });
    const auto error = waitForError<AuthError>(stale->refreshSession());
    EXPECT_EQ(error.code(), QStringLiteral("refresh_token_already_used"));
    EXPECT_EQ(error.status(), 400);
    EXPECT_FALSE(stale->currentSession());
    EXPECT_EQ(staleEvents, std::vector{AuthChangeEvent::signedOut});

    const auto revoked = waitForError<AuthError>(client->refreshSession());
    EXPECT_EQ(revoked.code(), QStringLiteral("refresh_token_not_found"));
    EXPECT_FALSE(client->currentSession());
    EXPECT_EQ(server.activeSessions(), 0);
}

TEST_F(BackendClientTest, SignOutDropsTheLocalSessionFirst) {
    server.addUser("ann@shop.test", "secret-1");
    TestEnv::wait(client->signInWithPassword("ann@shop.test", "secret-1"));
    const QString copy = dir.filePath(QStringLiteral("copy.json"));
    ASSERT_TRUE(QFile::copy(sessionPath(), copy));

    TestEnv::wait(client->signOut());
    EXPECT_FALSE(client->currentSession());
    EXPECT_FALSE(QFile::exists(sessionPath()));
    EXPECT_EQ(server.activeSessions(), 0);
    EXPECT_EQ(events.back(), AuthChangeEvent::signedOut);

    // A session the service no longer knows is signed out all the same.
    auto stale = std::make_shared<BackendClient>(BackendConfig::make(server.url(), BackendTestServer::kApiKey), copy);
    ASSERT_TRUE(stale->currentSession());
    TestEnv::wait(stale->signOut());
    EXPECT_FALSE(stale->currentSession());
    stale.reset();

    // Any other failure is reported, with the local session already gone.
    TestEnv::wait(client->signInWithPassword("ann@shop.test", "secret-1"));
    server.setFault(BackendTestServer::Fault::serverError, "/auth/v1/logout");
    const auto failed = waitForError<AuthError>(client->signOut());
    EXPECT_EQ(failed.status(), 500);
    EXPECT_FALSE(client->currentSession());
    EXPECT_EQ(events.back(), AuthChangeEvent::signedOut);
}

TEST_F(BackendClientTest, TransportFailuresAreRetryableAuthErrors) {
    server.addUser("ann@shop.test", "secret-1");

    server.setFault(BackendTestServer::Fault::slow, "/auth/v1/token");
    const auto slow = waitForError<AuthError>(client->signInWithPassword("ann@shop.test", "secret-1", 300ms));
    EXPECT_TRUE(slow.isTransport());
    EXPECT_TRUE(slow.message().startsWith(QStringLiteral("Timeout: "))) << slow.message().toStdString();

    server.setFault(BackendTestServer::Fault::malformed, "/auth/v1/token");
    const auto garbage = waitForError<AuthError>(client->signInWithPassword("ann@shop.test", "secret-1"));
    EXPECT_TRUE(garbage.message().startsWith(QStringLiteral("Malformed")));
    EXPECT_FALSE(client->currentSession());

    auto unreachable = std::make_shared<BackendClient>(
        BackendConfig::make(QStringLiteral("http://127.0.0.1:9"), BackendTestServer::kApiKey),
        dir.filePath(QStringLiteral("other.json")));
    const auto refused = waitForError<AuthError>(unreachable->signInWithPassword("ann@shop.test", "secret-1"));
    EXPECT_TRUE(refused.retryable());
    EXPECT_TRUE(refused.message().toLower().contains(QStringLiteral("network"))) << refused.message().toStdString();
}

QCoro::Task<> signInOnce(std::shared_ptr<BackendClient> client, std::chrono::milliseconds timeout) {
    co_await client->signInWithPassword(QStringLiteral("ann@shop.test"), QStringLiteral("secret-1"), timeout);
}
QCoro::Task<> signUpOnce(std::shared_ptr<BackendClient> client, std::chrono::milliseconds timeout) {
    co_await client->signUp(QStringLiteral("new@shop.test"), QStringLiteral("secret-1"), std::nullopt, std::nullopt,
                            timeout);
}
QCoro::Task<> recoverOnce(std::shared_ptr<BackendClient> client, std::chrono::milliseconds timeout) {
    co_await client->resetPasswordForEmail(QStringLiteral("ann@shop.test"), std::nullopt, timeout);
}
QCoro::Task<> insertOnce(std::shared_ptr<BackendClient> client, std::chrono::milliseconds timeout) {
    Json row{{"name", "Corner"}};
    co_await client->from(QStringLiteral("stores")).timeout(timeout).insert(std::move(row));
}

// Every way the service can fail, for each call that is not safe to repeat: the call names
// the kind of failure, with the wait a rate limit asks for, and the server saw it once,
// also when the connection closed after the request was read.
TEST_F(BackendClientTest, UnsafeCallsGoOutOnceAndNameHowTheyFailed) {
    server.addUser("ann@shop.test", "secret-1");
    server.setSlowDelay(5s);  // far past the short deadline, and frees the server's thread soon
    using Fault = BackendTestServer::Fault;
    struct Call {
        const char* path;
        QCoro::Task<> (*run)(std::shared_ptr<BackendClient>, std::chrono::milliseconds);
    };
    const Call calls[] = {{"/auth/v1/token", &signInOnce},
                          {"/auth/v1/signup", &signUpOnce},
                          {"/auth/v1/recover", &recoverOnce},
                          {"/rest/v1/stores", &insertOnce}};
    struct Case {
        std::optional<Fault> fault;  // none: a 429 with Retry-After
        BackendFailureKind kind;
    };
    const Case cases[] = {{Fault::serverError, BackendFailureKind::serverError},
                          {Fault::malformed, BackendFailureKind::badAnswer},
                          {Fault::slow, BackendFailureKind::timeout},
                          {Fault::dropped, BackendFailureKind::noConnection},
                          {std::nullopt, BackendFailureKind::rateLimited}};
    for (const Call& call : calls) {
        for (const Case& c : cases) {
            const std::string label = std::string(call.path) + " " + BackendFailureKinds::name(c.kind).toStdString();
            server.clearFaults();
            server.clearRequests();
            if (c.fault)
                server.setFault(*c.fault, call.path, "POST");
            else
                server.failRequest("POST", call.path, 429, "over_request_rate_limit", "Too many requests", "7");
            // Only a call meant to time out gets a short deadline: a busy machine may be slow.
            const auto timeout =
                c.kind == BackendFailureKind::timeout ? 300ms : std::chrono::milliseconds(TestEnv::kHungTestMs);
            std::optional<BackendError> failure;
            try {
                TestEnv::wait(call.run(client, timeout));
            } catch (const BackendError& error) {
                failure = error;
            }
            ASSERT_TRUE(failure) << label;
            EXPECT_EQ(BackendFailureKinds::name(failure->kind()), BackendFailureKinds::name(c.kind))
                << label << ": " << failure->what();
            EXPECT_EQ(failure->retryAfter(),
                      c.kind == BackendFailureKind::rateLimited ? std::optional(7s) : std::nullopt)
                << label;
            EXPECT_EQ(server.requestsTo("POST", call.path).size(), 1u) << label;
        }
    }
    EXPECT_FALSE(client->currentSession());

    // A date in Retry-After is a wait too.
    server.clearFaults();
    const QString later = QDateTime::currentDateTimeUtc().addSecs(120).toString(Qt::RFC2822Date);
    server.failRequest("POST", "/auth/v1/recover", 429, "over_email_send_rate_limit", "Slow down", later.toStdString());
    const auto dated = waitForError<AuthError>(client->resetPasswordForEmail("ann@shop.test", std::nullopt));
    ASSERT_TRUE(dated.retryAfter()) << later.toStdString();
    EXPECT_GT(dated.retryAfter()->count(), 60);
    EXPECT_LE(dated.retryAfter()->count(), 120);
}

TEST_F(BackendClientTest, TheProcessWideClientAnnouncesItsInitialSession) {
    EXPECT_THROW(BackendClient::instance(), std::logic_error);
    auto shared = BackendClient::initialize(BackendConfig::make(server.url(), BackendTestServer::kApiKey),
                                            dir.filePath(QStringLiteral("process.json")));
    EXPECT_EQ(BackendClient::instance(), shared);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return shared->lastAuthStateChange().has_value(); }));
    EXPECT_EQ(shared->lastAuthStateChange()->event, AuthChangeEvent::initialSession);
    EXPECT_FALSE(shared->lastAuthStateChange()->session);
    shared.reset();
    BackendClient::shutdown();
    EXPECT_FALSE(BackendClient::isInitialized());
}

// A second e-mail to one address within the service's interval is refused with 429;
// tests move the server's clock instead of relying on there being no limit.
TEST_F(BackendClientTest, EmailsToOneAddressAreRateLimited) {
    server.addUser("ann@shop.test", "secret-1");
    server.addUser("new@shop.test", "secret-1", /*confirmed=*/false);

    TestEnv::wait(client->resetPasswordForEmail("ann@shop.test", std::nullopt));
    const auto limited = waitForError<AuthError>(client->resetPasswordForEmail("ann@shop.test", std::nullopt));
    EXPECT_EQ(limited.status(), 429);
    EXPECT_EQ(limited.code(), QStringLiteral("over_email_send_rate_limit"));
    EXPECT_TRUE(limited.message().startsWith(QStringLiteral("For security purposes")))
        << limited.message().toStdString();
    EXPECT_FALSE(limited.isTransport());

    TestEnv::wait(client->resend(OtpType::signup, "new@shop.test", std::nullopt));
    EXPECT_EQ(waitForError<AuthError>(client->resend(OtpType::signup, "new@shop.test", std::nullopt)).status(), 429);
    // Signing up again sends the confirmation again: the same limit.
    EXPECT_EQ(waitForError<AuthError>(client->signUp("new@shop.test", "secret-2", std::nullopt, std::nullopt)).status(),
              429);

    server.advanceClock(61s);
    EXPECT_NO_THROW(TestEnv::wait(client->resetPasswordForEmail("ann@shop.test", std::nullopt)));
    EXPECT_NO_THROW(TestEnv::wait(client->resend(OtpType::signup, "new@shop.test", std::nullopt)));
}

// While confirmation is on, the service does not tell whether an address is taken: a
// sign-up of a confirmed address looks like a new one, without identities or session.
TEST_F(BackendClientTest, SigningUpAConfirmedAddressCreatesNothing) {
    const std::string id = server.addUser("ann@shop.test", "secret-1");

    const AuthResponse answer = TestEnv::wait(
        client->signUp("ann@shop.test", "other-pass", std::nullopt, QStringLiteral("corvanedesk://auth")));
    EXPECT_FALSE(answer.session);
    ASSERT_TRUE(answer.user);
    EXPECT_NE(answer.user->id.toStdString(), id);
    EXPECT_TRUE(answer.user->raw.at("identities").empty());
    EXPECT_FALSE(client->currentSession());
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(server.lastEmail("ann@shop.test"));
    EXPECT_EQ(server.userPassword("ann@shop.test"), "secret-1");

    // Without confirmation the service answers plainly.
    server.setAutoConfirm(true);
    const auto taken =
        waitForError<AuthError>(client->signUp("ann@shop.test", "other-pass", std::nullopt, std::nullopt));
    EXPECT_EQ(taken.code(), QStringLiteral("user_already_exists"));
}

// Errors and users have the service's shapes; the client reads the versioned error shape
// it asks for, and the older one.
TEST_F(BackendClientTest, ErrorBodiesAndUsersHaveTheServiceShapes) {
    server.addUser("ann@shop.test", "secret-1");
    const auto refused = waitForError<AuthError>(client->signInWithPassword("ann@shop.test", "wrong"));
    EXPECT_EQ(refused.code(), QStringLiteral("invalid_credentials"));
    EXPECT_EQ(refused.message(), QStringLiteral("Invalid login credentials"));
    EXPECT_EQ(server.requests().back().headers.at("X-Supabase-Api-Version"), "2024-01-01");

    auto post = [&](std::vector<std::pair<QByteArray, QByteArray>> headers) {
        HttpRequest request;
        request.method = "POST";
        request.url = client->endpoint(QStringLiteral("/auth/v1/token"));
        request.url.setQuery(QStringLiteral("grant_type=password"));
        request.headers = std::move(headers);
        request.body = R"({"email":"ann@shop.test","password":"wrong"})";
        return TestEnv::wait(client->send(request));
    };
    const HttpResponse older = post({});
    EXPECT_EQ(Json::parse(older.body.toStdString()),
              (Json{{"code", 400}, {"error_code", "invalid_credentials"}, {"msg", "Invalid login credentials"}}));
    const HttpResponse versioned = post({{"X-Supabase-Api-Version", "2024-01-01"}});
    EXPECT_EQ(Json::parse(versioned.body.toStdString()),
              (Json{{"code", "invalid_credentials"}, {"message", "Invalid login credentials"}}));

    const AuthResponse signedIn = TestEnv::wait(client->signInWithPassword("ann@shop.test", "secret-1"));
    const Json& user = signedIn.user->raw;
    for (const char* key : {"phone", "confirmed_at", "last_sign_in_at", "identities", "is_anonymous"})
        EXPECT_TRUE(user.contains(key)) << key;
    EXPECT_EQ(user.at("identities").size(), 1u);
    for (const char* key : {"created_at", "confirmed_at", "last_sign_in_at"})
        EXPECT_EQ(user.at(key).get<std::string>().back(), 'Z') << key;
}

// Expired or forged tokens: the auth service answers 403 "bad_jwt"; a signed-out
// session's refresh token is gone, its access token still reads REST until it expires.
TEST_F(BackendClientTest, SignOutRevokesTheRefreshTokenAndBadTokensAreRefused) {
    server.addUser("ann@shop.test", "secret-1");
    TestEnv::wait(client->signInWithPassword("ann@shop.test", "secret-1"));
    const BackendSession session = *client->currentSession();

    auto getUser = [&](const QString& token) {
        HttpRequest request;
        request.url = client->endpoint(QStringLiteral("/auth/v1/user"));
        request.headers = {{"Authorization", "Bearer " + token.toUtf8()}};
        return TestEnv::wait(client->send(request));
    };
    EXPECT_EQ(getUser(session.accessToken).status, 200);
    const HttpResponse forged = getUser(QStringLiteral("not-a-jwt"));
    EXPECT_EQ(forged.status, 403);
    EXPECT_EQ(Json::parse(forged.body.toStdString()).value("error_code", ""), "bad_jwt");

    TestEnv::wait(client->signOut());
    EXPECT_EQ(server.activeSessions(), 0);
    HttpRequest restRequest;
    restRequest.url = client->endpoint(QStringLiteral("/rest/v1/stores"));
    restRequest.headers = {{"Authorization", "Bearer " + session.accessToken.toUtf8()}};
    EXPECT_EQ(TestEnv::wait(client->send(restRequest)).status, 200);

    HttpRequest refresh;
    refresh.method = "POST";
    refresh.url = client->endpoint(QStringLiteral("/auth/v1/token"));
    refresh.url.setQuery(QStringLiteral("grant_type=refresh_token"));
    refresh.body = QByteArray::fromStdString(Json{{"refresh_token", session.refreshToken.toStdString()}}.dump());
    const HttpResponse refused = TestEnv::wait(client->send(refresh));
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(Json::parse(refused.body.toStdString()).value("error_code", ""), "refresh_token_not_found");

    // An expired token at the auth service.
    TestEnv::wait(client->signInWithPassword("ann@shop.test", "secret-1"));
    server.advanceClock(3601s);
    const HttpResponse expired = getUser(client->currentSession()->accessToken);
    EXPECT_EQ(expired.status, 403);
    EXPECT_EQ(Json::parse(expired.body.toStdString()).value("error_code", ""), "bad_jwt");
}

// A sign-up code verifies as "signup" and as "email", once.
TEST_F(BackendClientTest, ASignUpCodeVerifiesAsSignupOrEmail) {
    for (const OtpType type : {OtpType::signup, OtpType::email}) {
        const std::string email = "u" + std::to_string(static_cast<int>(type)) + "@shop.test";
        TestEnv::wait(client->signUp(QString::fromStdString(email), "secret-1", std::nullopt, std::nullopt));
        const std::string code = server.lastEmail(email)->otp;
        const AuthResponse verified =
            TestEnv::wait(client->verifyOtp(QString::fromStdString(email), QString::fromStdString(code), type));
        EXPECT_TRUE(verified.session) << email;
        EXPECT_TRUE(server.userConfirmed(email));
        const auto again = waitForError<AuthError>(
            client->verifyOtp(QString::fromStdString(email), QString::fromStdString(code), type));
        EXPECT_EQ(again.code(), QStringLiteral("otp_expired"));
        TestEnv::wait(client->signOut());
    }
}

// Without a network the host name does not resolve: a call says so without loading TLS,
// which the process would hold for the rest of its life (an offline shop's every start).
TEST(BackendOffline, AnUnresolvableHostFailsAsNoConnectionWithoutLoadingTls) {
    const auto tlsLoaded = [] {
        QFile maps(QStringLiteral("/proc/self/maps"));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libssl.so");
    };
    if (tlsLoaded()) GTEST_SKIP() << "an earlier test of this process loaded TLS";
    QTemporaryDir dir;
    auto client = std::make_shared<BackendClient>(
        BackendConfig::make(QStringLiteral("https://ambrel-offline.invalid"), BackendTestServer::kApiKey),
        dir.filePath(QStringLiteral("session.json")));
    const auto failed = waitForError<BackendError>(client->from(QStringLiteral("app_versions")).limit(1).get());
    EXPECT_EQ(failed.kind(), BackendFailureKind::noConnection);
    EXPECT_EQ(failed.text(), QStringLiteral("Network error: Host ambrel-offline.invalid not found"));
    EXPECT_FALSE(tlsLoaded());
}

TEST(BackendConfig, EndpointAndKeyAreSettingsWithSafeDefaults) {
    EXPECT_TRUE(BackendConfig::defaultApiKey().startsWith(QStringLiteral("sb_publishable_")));
    EXPECT_EQ(BackendConfig::defaultApiKey().size(), 15 + 31);
    EXPECT_EQ(QUrl(BackendConfig::defaultUrl()).scheme(), QStringLiteral("https"));

    EXPECT_EQ(BackendConfig::make(QStringLiteral("https://abc.supabase.co/"), QStringLiteral("k")).url.toString(),
              QStringLiteral("https://abc.supabase.co"));
    EXPECT_NO_THROW(BackendConfig::make(QStringLiteral("http://localhost:54321"), QStringLiteral("k")));
    for (const char* bad : {"http://abc.supabase.co", "ftp://abc", "not a url", "https://u:p@abc.supabase.co",
                            "https://abc.supabase.co?x=1"})
        EXPECT_THROW(BackendConfig::make(QString::fromLatin1(bad), QStringLiteral("k")), std::invalid_argument) << bad;
    EXPECT_THROW(BackendConfig::make(QStringLiteral("https://abc.supabase.co"), QStringLiteral(" ")),
                 std::invalid_argument);

    // The test main points the setting at a closed loopback port.
    const BackendConfig fromEnvironment = BackendConfig::fromEnvironment();
    EXPECT_EQ(fromEnvironment.url.toString(), QStringLiteral("http://127.0.0.1:9"));
    EXPECT_EQ(fromEnvironment.apiKey, BackendConfig::defaultApiKey());
}

}  // namespace
