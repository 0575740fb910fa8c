#include "auth_test_fixture.h"

#include "core/logger/debug_logger.h"

#include <QUrlQuery>

using namespace std::chrono_literals;
using auth::AuthUserModel;

namespace {

nlohmann::ordered_json sentBody(const BackendTestServer::RecordedRequest& request) {
    return nlohmann::ordered_json::parse(request.body);
}

TEST_F(AuthFixture, SignInPassesTheValuesOnAndMapsRefusals) {
    server.addUser("ann@shop.test", "secret-1", true, Json{{"name", "Ann"}});

    const auto signedIn =
        TestEnv::wait(repository->signIn(QStringLiteral("ann@shop.test"), QStringLiteral("secret-1")));
    ASSERT_TRUE(signedIn.isSuccess()) << signedIn.toString().toStdString();
    EXPECT_EQ(signedIn.data().email, QStringLiteral("ann@shop.test"));
    EXPECT_EQ(signedIn.data().name, QStringLiteral("Ann"));
    EXPECT_TRUE(signedIn.data().isEmailConfirmed());
    EXPECT_TRUE(repository->isLoggedIn());
    EXPECT_EQ(repository->getCurrentUser()->id, signedIn.data().id);
    const auto sent = server.requestsTo("POST", "/auth/v1/token").back();
    EXPECT_EQ(sent.params.find("grant_type")->second, "password");
    EXPECT_EQ(sentBody(sent).value("password", ""), "secret-1");

    const auto wrong = TestEnv::wait(repository->signIn(QStringLiteral("ann@shop.test"), QStringLiteral("wrong-1")));
    ASSERT_TRUE(wrong.isFailure());
    EXPECT_EQ(wrong.error().message, QStringLiteral("auth.errors.incorrectCredentials"));
    EXPECT_FALSE(wrong.error().retryable);

    server.addUser("new@shop.test", "secret-1", false);
    EXPECT_EQ(
        TestEnv::wait(repository->signIn(QStringLiteral("new@shop.test"), QStringLiteral("secret-1"))).error().message,
        QStringLiteral("auth.errors.emailNotConfirmed"));

    server.setFault(BackendTestServer::Fault::dropped, "/auth/v1/token");
    EXPECT_EQ(
        TestEnv::wait(repository->signIn(QStringLiteral("ann@shop.test"), QStringLiteral("secret-1"))).error().message,
        QStringLiteral("auth.errors.noConnection"));
}

TEST_F(AuthFixture, SignUpSendsTheTrimmedNameOnlyWhenThereIsOneAndTheCallbackLink) {
    const auto plain = TestEnv::wait(
        repository->signUp(QStringLiteral("a@shop.test"), QStringLiteral("secret-1"), QStringLiteral("   ")));
    ASSERT_TRUE(plain.isSuccess());
    EXPECT_FALSE(plain.data().isEmailConfirmed());
    auto sent = server.requestsTo("POST", "/auth/v1/signup").back();
    EXPECT_FALSE(sentBody(sent).contains("data"));
    EXPECT_EQ(sent.params.find("redirect_to")->second, "corvanedesk://auth");

    const auto named = TestEnv::wait(
        repository->signUp(QStringLiteral("b@shop.test"), QStringLiteral("secret-1"), QStringLiteral("  Bob Ray ")));
    ASSERT_TRUE(named.isSuccess());
    EXPECT_EQ(named.data().name, QStringLiteral("Bob Ray"));
    sent = server.requestsTo("POST", "/auth/v1/signup").back();
    EXPECT_EQ(sentBody(sent).at("data"), (Json{{"name", "Bob Ray"}}));
    EXPECT_TRUE(QString::fromStdString(server.lastEmail("b@shop.test")->link)
                    .startsWith(QStringLiteral("corvanedesk://auth?code=")));

    const auto weak = TestEnv::wait(repository->signUp(QStringLiteral("c@shop.test"), QStringLiteral("12345"), {}));
    EXPECT_EQ(weak.error().message, QStringLiteral("auth.errors.weakPassword"));

    // E-mails: the rate limit, and a refusal the service gives for one call.
    EXPECT_TRUE(TestEnv::wait(repository->resendVerification(QStringLiteral("a@shop.test"))).isFailure());
    server.advanceClock(61s);
    EXPECT_TRUE(TestEnv::wait(repository->resendVerification(QStringLiteral("a@shop.test"))).isSuccess());
    EXPECT_EQ(server.requestsTo("POST", "/auth/v1/resend").back().params.find("redirect_to")->second,
              "corvanedesk://auth");
    server.failRequest("POST", "/auth/v1/recover", 429, "over_email_send_rate_limit", "email rate limit exceeded");
    EXPECT_EQ(TestEnv::wait(repository->forgotPassword(QStringLiteral("a@shop.test"))).error().message,
              QStringLiteral("auth.errors.rateLimited"));
}

TEST_F(AuthFixture, UserModelsReadWhatTheServiceGives) {
    BackendUser user;
    user.id = QStringLiteral("u1");
    user.emailConfirmedAt = QStringLiteral("2026-05-01T10:05:00.123456Z");
    user.userMetadata = Json{{"name", "Ann"}};
    const AuthUserModel model = AuthUserModel::fromSupabaseUser(user);
    EXPECT_EQ(model.email, QString());
    ASSERT_TRUE(model.emailConfirmedAt);
    EXPECT_EQ(model.emailConfirmedAt->toUTC().date(), QDate(2026, 5, 1));
    const Json json = model.toJson();
    EXPECT_EQ(json.at("name"), "Ann");
    EXPECT_TRUE(json.at("emailConfirmedAt").get<std::string>().starts_with("2026-05-01T10:05:00"));

    user.emailConfirmedAt = QStringLiteral("yesterday");
    user.userMetadata = Json::object();
    const AuthUserModel unconfirmed = AuthUserModel::fromSupabaseUser(user);
    EXPECT_FALSE(unconfirmed.isEmailConfirmed());
    EXPECT_FALSE(unconfirmed.name);
    EXPECT_EQ(unconfirmed.toJson(),
              (Json{{"id", "u1"}, {"email", ""}, {"name", nullptr}, {"emailConfirmedAt", nullptr}}));
}

TEST_F(AuthFixture, EventsAreMappedWithTheSessionsUser) {
    BackendSession session;
    session.user.id = QStringLiteral("u1");
    session.user.email = QStringLiteral("ann@shop.test");
    const std::pair<AuthChangeEvent, auth::DomainAuthEvent> table[] = {
        {AuthChangeEvent::initialSession, auth::DomainAuthEvent::initialSession},
        {AuthChangeEvent::passwordRecovery, auth::DomainAuthEvent::passwordRecovery},
        {AuthChangeEvent::signedIn, auth::DomainAuthEvent::signedIn},
        {AuthChangeEvent::signedOut, auth::DomainAuthEvent::signedOut},
        {AuthChangeEvent::tokenRefreshed, auth::DomainAuthEvent::tokenRefreshed},
        {AuthChangeEvent::userUpdated, auth::DomainAuthEvent::userUpdated},
        {AuthChangeEvent::mfaChallengeVerified, auth::DomainAuthEvent::unknown},
    };
    for (const auto& [backend, domain] : table) {
        const auth::AuthEventModel model = auth::AuthRemoteDatasource::_mapEvent(AuthStateChange{backend, session});
        EXPECT_EQ(model.event, domain);
        ASSERT_TRUE(model.user);
        EXPECT_EQ(model.user->email, QStringLiteral("ann@shop.test"));
    }
    EXPECT_FALSE(auth::AuthRemoteDatasource::_mapEvent(AuthStateChange{AuthChangeEvent::signedOut, std::nullopt}).user);
    const QString log = TestEnv::readDebugLog();
    EXPECT_TRUE(log.contains(QStringLiteral("Event: MFA_CHALLENGE_VERIFIED")));
    EXPECT_TRUE(log.contains(QStringLiteral("Has Session: false")));
    EXPECT_TRUE(log.contains(QStringLiteral("User: null")));
}

TEST_F(AuthFixture, LinksAreExchangedWithTheStoredVerifierAndLoggedWithoutTheirQuery) {
    TestEnv::wait(repository->signUp(QStringLiteral("new@shop.test"), QStringLiteral("secret-1"), {}));
    const QString link = QString::fromStdString(server.lastEmail("new@shop.test")->link);
    const QString code = QUrlQuery(QUrl(link)).queryItemValue(QStringLiteral("code"));
    ASSERT_FALSE(code.isEmpty());

    const auto exchanged = TestEnv::wait(repository->exchangeDeepLink(QUrl(link)));
    ASSERT_TRUE(exchanged.isSuccess()) << exchanged.toString().toStdString();
    EXPECT_TRUE(exchanged.data().isEmailConfirmed());
    const auto pkce = server.requestsTo("POST", "/auth/v1/token").back();
    EXPECT_EQ(pkce.params.find("grant_type")->second, "pkce");
    EXPECT_EQ(sentBody(pkce).value("auth_code", ""), code.toStdString());
    EXPECT_FALSE(sentBody(pkce).value("code_verifier", "").empty());

    // The same code again, and a bare link: refused with the generic sentence.
    for (const QString& refused : {link, QStringLiteral("corvanedesk://auth")}) {
        const auto failed = TestEnv::wait(repository->exchangeDeepLink(QUrl(refused)));
        ASSERT_TRUE(failed.isFailure()) << refused.toStdString();
        EXPECT_EQ(failed.error().message, QStringLiteral("auth.errors.authenticationFailed"));
    }

    const QString log = TestEnv::readDebugLog();
    EXPECT_TRUE(log.contains(QStringLiteral("URI: corvanedesk://auth\n"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("host = auth")));
    EXPECT_TRUE(log.contains(QStringLiteral("========== Repository.exchangeDeepLink ==========")));
    EXPECT_FALSE(log.contains(code)) << "the one-time code reached the log";
    EXPECT_FALSE(log.contains(QStringLiteral("code=")));
}

TEST_F(AuthFixture, PasswordUpdateAndSignOut) {
    server.addUser("ann@shop.test", "secret-1");
    TestEnv::wait(repository->signIn(QStringLiteral("ann@shop.test"), QStringLiteral("secret-1")));
    EXPECT_EQ(TestEnv::wait(repository->updatePassword(QStringLiteral("secret-1"))).error().message,
              QStringLiteral("auth.errors.samePassword"));
    EXPECT_TRUE(TestEnv::wait(repository->updatePassword(QStringLiteral(" new pass "))).isSuccess());
    EXPECT_EQ(server.userPassword("ann@shop.test"), " new pass ");

    // Without the network the local session is gone all the same.
    server.setFault(BackendTestServer::Fault::dropped, "/auth/v1/logout");
    const auto offline = TestEnv::wait(repository->logout());
    EXPECT_EQ(offline.error().message, QStringLiteral("auth.errors.noConnection"));
    EXPECT_FALSE(repository->isLoggedIn());
    EXPECT_FALSE(repository->getCurrentUser());
}

}  // namespace
