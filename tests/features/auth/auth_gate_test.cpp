#include "auth_screen_fixture.h"

#include "core/admin_auth/admin_recovery_in_progress.h"
#include "core/dependency_injection/service_locator.h"
#include "core/dialogs/app_dialog.h"
#include "core/logger/debug_logger.h"
#include "core/services/deep_link/deep_link_service.h"
#include "core/widgets/splash_screen.h"
#include "features/auth/presentation/screens/auth_gate.h"
#include "features/auth/presentation/screens/email_verification_screen.h"
#include "features/auth/presentation/screens/login_screen.h"
#include "features/auth/presentation/screens/reset_password_screen.h"
#include "features/auth/presentation/widgets/auth_deep_link_listener.h"

using namespace auth;

namespace {

// The gate and the listener over the real chain; the signed-in road and the start-up gate
// are plain pages that say what they stand for.
class AuthGateTest : public AuthScreenFixture {
protected:
    void SetUp() override {
        AuthScreenFixture::SetUp();
        deepLinks = new DeepLinkService(std::nullopt, window.get());
    }

    AuthGate* makeGate(bool firstRun = false) {
        return new AuthGate(cubit, firstRun, [](const AuthUserModel& user, bool isFirstRun) {
            auto* road = new QWidget;
            road->setObjectName(QStringLiteral("Road:") + user.email +
                                (isFirstRun ? QStringLiteral(":first") : QString()));
            return road;
        });
    }
    void listen(std::optional<QUrl> startupUri = std::nullopt) {
        listener = new AuthDeepLinkListener(
            cubit, deepLinks, std::move(startupUri),
            [this](bool firstRun) {
                ++startupGates;
                lastFirstRun = firstRun;
                auto* gate = new QWidget;
                gate->setObjectName(QStringLiteral("StartupGate"));
                return gate;
            },
            window.get());
    }
    template <typename T>
    bool onlyScreenIs() {
        return TestEnv::waitUntil(
            [] { return rootNavigatorKey().depth() == 1 && qobject_cast<T*>(rootNavigatorKey().currentPage()); });
    }

    DeepLinkService* deepLinks = nullptr;
    AuthDeepLinkListener* listener = nullptr;
    int startupGates = 0;
    bool lastFirstRun = false;
};

TEST_F(AuthGateTest, TheGateShowsTheScreenOfTheStateAndKeepsTheRoad) {
    server.addUser("ann@shop.test", "secret-1");
    AuthGate* gate = showOnly(makeGate(true));
    // Nothing known yet: the gate checks the session itself.
    EXPECT_EQ(gate->view(), AuthGate::View::login);
    EXPECT_TRUE(holds<Unauthenticated>(cubit->state()));

    cubit->signIn(QStringLiteral("ann@shop.test"), QStringLiteral("secret-1"));
    EXPECT_EQ(gate->view(), AuthGate::View::splash);
    ASSERT_TRUE(waitFor<Authenticated>());
    EXPECT_EQ(gate->view(), AuthGate::View::signedIn);
    QWidget* road = gate->currentView();
    EXPECT_EQ(road->objectName(), QStringLiteral("Road:ann@shop.test:first"));

    // The administrator recovery's recovery session keeps the road and what is open on it.
    {
        AdminRecoveryInProgress::Guard recovering;
        TestEnv::wait(client->resetPasswordForEmail(QStringLiteral("ann@shop.test"), std::nullopt));
        TestEnv::wait(client->verifyOtp(QStringLiteral("ann@shop.test"),
                                        QString::fromStdString(server.lastEmail("ann@shop.test")->otp),
                                        OtpType::recovery));
        ASSERT_TRUE(waitFor<PasswordRecovery>());
    }
    EXPECT_EQ(gate->currentView(), road);
    TestEnv::wait(client->signInWithPassword(QStringLiteral("ann@shop.test"), QStringLiteral("secret-1")));
    ASSERT_TRUE(waitFor<Authenticated>());
    EXPECT_EQ(gate->currentView(), road);

    // A later gate skips the check and shows the road at once.
    AuthGate* second = makeGate(false);
    EXPECT_EQ(second->view(), AuthGate::View::signedIn);
    delete second;
    EXPECT_TRUE(
        TestEnv::readDebugLog().contains(QStringLiteral("Skipping checkSession() - state already: Authenticated")));

    // Another sign-in event keeps the road; a failure shows a fresh sign-in screen.
    TestEnv::wait(client->signInWithPassword(QStringLiteral("ann@shop.test"), QStringLiteral("secret-1")));
    TestEnv::flushEvents();
    EXPECT_EQ(gate->currentView(), road);
    TestEnv::wait(cubit->signIn(QStringLiteral("ann@shop.test"), QStringLiteral("wrong-1")));
    EXPECT_EQ(gate->view(), AuthGate::View::login);
}

// The way into a shop used without an account: offered on the sign-in screen only when given,
// and once taken it stays through failed and signed-out states; a sign-in leads on.
TEST_F(AuthGateTest, TheOfflineRoadIsOfferedOnTheSignInAndStaysUntilASignIn) {
    server.addUser("ann@shop.test", "secret-1");
    AuthGate* gate = showOnly(makeGate());
    ASSERT_EQ(gate->view(), AuthGate::View::login);
    auto* login = qobject_cast<LoginScreen*>(gate->currentView());
    ASSERT_NE(login, nullptr);
    EXPECT_FALSE(login->skipButton()->isVisible());

    int roads = 0;
    gate->setOfflineRoad([&roads] {
        ++roads;
        auto* shop = new QWidget;
        shop->setObjectName(QStringLiteral("OfflineShop"));
        return shop;
    });
    ASSERT_TRUE(TestEnv::waitUntil([&] { return login->skipButton()->isVisible(); }));
    login->skipButton()->click();
    EXPECT_EQ(gate->view(), AuthGate::View::offline);
    EXPECT_EQ(gate->currentView()->objectName(), QStringLiteral("OfflineShop"));

    // A refused sign-in or a sign-out from the shop does not take it away.
    TestEnv::wait(cubit->signIn(QStringLiteral("ann@shop.test"), QStringLiteral("wrong-1")));
    TestEnv::wait(cubit->logout());
    TestEnv::flushEvents();
    EXPECT_EQ(gate->view(), AuthGate::View::offline);
    EXPECT_EQ(roads, 1);

    TestEnv::wait(cubit->signIn(QStringLiteral("ann@shop.test"), QStringLiteral("secret-1")));
    ASSERT_TRUE(waitFor<Authenticated>());
    EXPECT_EQ(gate->view(), AuthGate::View::signedIn);
}

TEST_F(AuthGateTest, TheListenerReplacesEverythingOnTheFourStates) {
    server.addUser("ann@shop.test", "secret-1");
    serviceLocator().reset();  // no profile store: a first run
    listen();
    showOnly(new LoginScreen(cubit));

    TestEnv::wait(cubit->signIn(QStringLiteral("ann@shop.test"), QStringLiteral("secret-1")));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return startupGates == 1; }));
    EXPECT_TRUE(lastFirstRun);
    EXPECT_EQ(rootNavigatorKey().currentPage()->objectName(), QStringLiteral("StartupGate"));
    EXPECT_EQ(rootNavigatorKey().depth(), 1);

    // A reset link's session while signed in: the reset screen alone, open dialogs closed.
    auto* dialog = new AppDialog(rootNavigatorKey().currentPage());
    dialog->open();
    rootNavigatorKey().push(new QWidget);
    TestEnv::wait(client->resetPasswordForEmail(QStringLiteral("ann@shop.test"), std::nullopt));
    const QString otp = QString::fromStdString(server.lastEmail("ann@shop.test")->otp);
    TestEnv::wait(client->verifyOtp(QStringLiteral("ann@shop.test"), otp, OtpType::recovery));
    ASSERT_TRUE(onlyScreenIs<ResetPasswordScreen>());
    EXPECT_EQ(openDialog(), nullptr);

    // During the administrator recovery the same event leaves the screens alone.
    TestEnv::wait(cubit->signIn(QStringLiteral("ann@shop.test"), QStringLiteral("secret-1")));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return startupGates == 2; }));
    {
        AdminRecoveryInProgress::Guard recovering;
        server.advanceClock(std::chrono::seconds(61));
        TestEnv::wait(client->resetPasswordForEmail(QStringLiteral("ann@shop.test"), std::nullopt));
        TestEnv::wait(client->verifyOtp(QStringLiteral("ann@shop.test"),
                                        QString::fromStdString(server.lastEmail("ann@shop.test")->otp),
                                        OtpType::recovery));
        ASSERT_TRUE(waitFor<PasswordRecovery>());
        TestEnv::flushEvents();
    }
    EXPECT_EQ(rootNavigatorKey().currentPage()->objectName(), QStringLiteral("StartupGate"));

    // Every sign-out gives a fresh sign-in screen.
    TestEnv::wait(cubit->logout());
    ASSERT_TRUE(onlyScreenIs<LoginScreen>());
    QWidget* first = rootNavigatorKey().currentPage();
    TestEnv::wait(cubit->checkSession());
    ASSERT_TRUE(TestEnv::waitUntil([&] { return rootNavigatorKey().currentPage() != first; }));
    EXPECT_TRUE(onlyScreenIs<LoginScreen>());

    // A sign-up waits for the confirmation on its own screen.
    TestEnv::wait(cubit->signUp(QStringLiteral("new@shop.test"), QStringLiteral("secret-1"), {}));
    ASSERT_TRUE(onlyScreenIs<EmailVerificationScreen>());
    EXPECT_EQ(qobject_cast<EmailVerificationScreen*>(rootNavigatorKey().currentPage())->email(),
              QStringLiteral("new@shop.test"));
}

TEST_F(AuthGateTest, OnlyAccountLinksReachTheExchange) {
    TestEnv::wait(client->signUp(QStringLiteral("new@shop.test"), QStringLiteral("secret-1"), std::nullopt,
                                 QStringLiteral("corvanedesk://auth")));
    const QString link = QString::fromStdString(server.lastEmail("new@shop.test")->link);
    listen(QUrl(QStringLiteral("https://example.com/auth?code=1")));
    TestEnv::flushEvents();
    for (const char* other : {"corvanedesk://other?code=1", "https://corvanedesk/auth?code=1", "file:///auth?code=1"})
        Q_EMIT deepLinks->uriStream(QUrl(QString::fromLatin1(other)));
    TestEnv::flushEvents();
    EXPECT_TRUE(server.requestsTo("POST", "/auth/v1/token").empty());
    EXPECT_TRUE(holds<AuthInitial>(cubit->state()));

    // The scheme and host in any case.
    QUrl upper(link);
    upper.setScheme(QStringLiteral("CorvaneDesk"));
    Q_EMIT deepLinks->uriStream(upper);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return startupGates == 1; }));
    EXPECT_EQ(server.requestsTo("POST", "/auth/v1/token").size(), 1u);

    // A link without a code: the error, and the listener leaves the screens alone.
    Q_EMIT deepLinks->uriStream(QUrl(QStringLiteral("corvanedesk://auth")));
    ASSERT_TRUE(waitFor<auth::AuthError>());
    TestEnv::flushEvents();
    EXPECT_EQ(startupGates, 1);
    const QString log = TestEnv::readDebugLog();
    EXPECT_TRUE(log.contains(QStringLiteral("startupUri = https://example.com/auth\n")));
    EXPECT_FALSE(log.contains(QStringLiteral("code=")));
}

}  // namespace
