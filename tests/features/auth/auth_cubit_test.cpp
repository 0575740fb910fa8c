#include "auth_test_fixture.h"

#include "core/logger/debug_logger.h"

using namespace std::chrono_literals;

namespace {

TEST_F(AuthFixture, CheckSessionReadsTheStoredSession) {
    makeCubit();
    TestEnv::wait(cubit->checkSession());
    EXPECT_EQ(states, (std::vector<QString>{"AuthLoading", "Unauthenticated"}));

    // A session whose user has no confirmation time asks for the confirmation first.
    server.setSessionsForUnconfirmed(true);
    server.addUser("new@shop.test", "secret-1", false);
    TestEnv::wait(client->signInWithPassword(QStringLiteral("new@shop.test"), QStringLiteral("secret-1")));
    states.clear();
    TestEnv::wait(cubit->checkSession());
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(std::get<auth::EmailVerificationRequired>(cubit->state()).email, QStringLiteral("new@shop.test"));

    server.addUser("ann@shop.test", "secret-1");
    TestEnv::wait(client->signInWithPassword(QStringLiteral("ann@shop.test"), QStringLiteral("secret-1")));
    TestEnv::wait(cubit->checkSession());
    EXPECT_EQ(std::get<auth::Authenticated>(cubit->state()).user.email, QStringLiteral("ann@shop.test"));
}

TEST_F(AuthFixture, SignInEndsWithTheStateOfTheBackendsEvent) {
    server.addUser("ann@shop.test", "secret-1");
    makeCubit();

    TestEnv::wait(cubit->signIn(QStringLiteral("ann@shop.test"), QStringLiteral("wrong-1")));
    EXPECT_EQ(std::get<auth::AuthError>(cubit->state()).message, QStringLiteral("auth.errors.incorrectCredentials"));

    states.clear();
    TestEnv::wait(cubit->signIn(QStringLiteral("ann@shop.test"), QStringLiteral("secret-1")));
    ASSERT_TRUE(waitFor<auth::Authenticated>());
    EXPECT_EQ(states, (std::vector<QString>{"AuthLoading", "Authenticated"}));

    // An unconfirmed account that still gets a session is asked to confirm.
    server.setSessionsForUnconfirmed(true);
    server.addUser("new@shop.test", "secret-1", false);
    TestEnv::wait(cubit->signIn(QStringLiteral("new@shop.test"), QStringLiteral("secret-1")));
    ASSERT_TRUE(waitFor<auth::EmailVerificationRequired>());
    EXPECT_EQ(std::get<auth::EmailVerificationRequired>(cubit->state()).email, QStringLiteral("new@shop.test"));

    // A session that ends while waiting for the confirmation changes nothing.
    states.clear();
    TestEnv::wait(client->signOut());
    TestEnv::flushEvents();
    EXPECT_TRUE(states.empty());
}

TEST_F(AuthFixture, EventsMoveTheStateOnlyWhereTheyMatter) {
    server.addUser("ann@shop.test", "secret-1");
    makeCubit();
    TestEnv::wait(cubit->signIn(QStringLiteral("ann@shop.test"), QStringLiteral("secret-1")));
    ASSERT_TRUE(waitFor<auth::Authenticated>());

    // A recovery code verified on the same client (the administrator recovery does that).
    TestEnv::wait(client->resetPasswordForEmail(QStringLiteral("ann@shop.test"), std::nullopt));
    TestEnv::wait(client->verifyOtp(QStringLiteral("ann@shop.test"),
                                    QString::fromStdString(server.lastEmail("ann@shop.test")->otp), OtpType::recovery));
    ASSERT_TRUE(waitFor<auth::PasswordRecovery>());

    // A session ended by the service while signed in.
    TestEnv::wait(cubit->signIn(QStringLiteral("ann@shop.test"), QStringLiteral("secret-1")));
    ASSERT_TRUE(waitFor<auth::Authenticated>());
    states.clear();
    TestEnv::wait(client->signOut());
    ASSERT_TRUE(waitFor<auth::Unauthenticated>());
    EXPECT_EQ(states, (std::vector<QString>{"Unauthenticated"}));

    // Refreshed tokens and a repeated sign-out only reach the log.
    states.clear();
    TestEnv::wait(client->signOut());
    TestEnv::flushEvents();
    EXPECT_TRUE(states.empty());
    EXPECT_TRUE(TestEnv::readDebugLog().contains(QStringLiteral("Domain Event: DomainAuthEvent.signedOut")));
}

TEST_F(AuthFixture, OperationsEmitTheirResultStates) {
    makeCubit();
    TestEnv::wait(cubit->signUp(QStringLiteral("new@shop.test"), QStringLiteral("secret-1"), QStringLiteral("New")));
    EXPECT_EQ(std::get<auth::EmailVerificationRequired>(cubit->state()).email, QStringLiteral("new@shop.test"));

    TestEnv::wait(cubit->resendVerification(QStringLiteral("new@shop.test")));
    EXPECT_EQ(std::get<auth::AuthError>(cubit->state()).message, QStringLiteral("auth.errors.rateLimited"));
    server.advanceClock(61s);
    states.clear();
    TestEnv::wait(cubit->resendVerification(QStringLiteral("new@shop.test")));
    EXPECT_EQ(states, (std::vector<QString>{"AuthLoading", "EmailVerificationRequired"}));

    TestEnv::wait(cubit->forgotPassword(QStringLiteral("nobody@shop.test")));
    EXPECT_EQ(std::get<auth::ForgotPasswordSent>(cubit->state()).email, QStringLiteral("nobody@shop.test"));

    TestEnv::wait(cubit->updatePassword(QStringLiteral("secret-2")));
    EXPECT_TRUE(auth::holds<auth::AuthError>(cubit->state()));  // no session to update
    server.addUser("ann@shop.test", "secret-1");
    TestEnv::wait(cubit->signIn(QStringLiteral("ann@shop.test"), QStringLiteral("secret-1")));
    ASSERT_TRUE(waitFor<auth::Authenticated>());
    TestEnv::wait(cubit->updatePassword(QStringLiteral("secret-2")));
    EXPECT_TRUE(auth::holds<auth::PasswordUpdated>(cubit->state()));
    // The recovery road keeps its session.
    EXPECT_TRUE(client->currentSession().has_value());
}

TEST_F(AuthFixture, SignOutClearsTheCachedOrganisationOnlyWhenItSucceeds) {
    server.addUser("ann@shop.test", "secret-1");
    makeCubit();
    auto cache = [&] {
        preferences->saveActiveOrganization(Json{{"id", "s1"}}, Json{{"id", "u1"}});
        preferences->setBusinessSyncDirty(true);
        preferences->setBusinessLocalUpdatedAt(*UtcInstants::parse(QStringLiteral("2026-05-01T10:00:00Z")));
    };
    auto cached = [&] { return store.contains(QStringLiteral("active_organization")); };

    // Without the network: the error, the cache stays, the local session is gone.
    cache();
    TestEnv::wait(cubit->signIn(QStringLiteral("ann@shop.test"), QStringLiteral("secret-1")));
    ASSERT_TRUE(waitFor<auth::Authenticated>());
    server.setFault(BackendTestServer::Fault::dropped, "/auth/v1/logout");
    states.clear();
    TestEnv::wait(cubit->logout());
    TestEnv::flushEvents();
    EXPECT_EQ(states, (std::vector<QString>{"AuthLoading", "AuthError"}));
    EXPECT_EQ(std::get<auth::AuthError>(cubit->state()).message, QStringLiteral("auth.errors.noConnection"));
    EXPECT_TRUE(cached());
    TestEnv::wait(cubit->checkSession());
    EXPECT_TRUE(auth::holds<auth::Unauthenticated>(cubit->state()));

    server.clearFaults();
    TestEnv::wait(cubit->signIn(QStringLiteral("ann@shop.test"), QStringLiteral("secret-1")));
    ASSERT_TRUE(waitFor<auth::Authenticated>());
    states.clear();
    TestEnv::wait(cubit->logout());
    TestEnv::flushEvents();
    // The client's own SIGNED_OUT arrives while loading and is dropped.
    EXPECT_EQ(states, (std::vector<QString>{"AuthLoading", "Unauthenticated"}));
    EXPECT_FALSE(cached());
    for (const char* key : {"settings_business_sync_dirty", "settings_business_local_updated_at"})
        EXPECT_FALSE(store.contains(QString::fromLatin1(key))) << key;
}

TEST_F(AuthFixture, AClosedHolderEmitsNothing) {
    server.addUser("ann@shop.test", "secret-1");
    makeCubit();
    // Closed while the sign-in is on its way.
    auto pending = cubit->signIn(QStringLiteral("ann@shop.test"), QStringLiteral("secret-1"));
    cubit->close();
    states.clear();
    TestEnv::wait(std::move(pending));
    TestEnv::wait(cubit->checkSession());
    TestEnv::wait(cubit->logout());
    TestEnv::wait(client->signInWithPassword(QStringLiteral("ann@shop.test"), QStringLiteral("secret-1")));
    TestEnv::flushEvents();
    EXPECT_TRUE(states.empty());
    EXPECT_TRUE(auth::holds<auth::AuthLoading>(cubit->state()));
}

}  // namespace
