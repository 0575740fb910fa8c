#include "organization_test_fixture.h"

#include "core/localization/localization.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/splash_screen.h"
#include "features/organization/presentation/screens/organization_error_screen.h"
#include "features/organization/presentation/screens/organization_gate.h"

#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

using Json = nlohmann::ordered_json;

class OrganizationGateTest : public OrganizationFixture {
protected:
    void TearDown() override {
        delete gate.data();
        OrganizationFixture::TearDown();
    }
    OrganizationGate* makeGate() {
        gate = new OrganizationGate(
            account(),
            [this] {
                ++childBuilds;
                auto* child = new QWidget;
                child->setObjectName(QStringLiteral("child"));
                return child;
            },
            std::make_shared<OrganizationCubit>(preferences, repository));
        gate->resize(900, 600);
        gate->show();
        return gate;
    }
    QString viewName() const { return gate && gate->currentView() ? gate->currentView()->objectName() : QString(); }

    QPointer<OrganizationGate> gate;
    int childBuilds = 0;
};

TEST_F(OrganizationGateTest, ShowsTheSplashThenTheChild) {
    makeGate();
    EXPECT_TRUE(qobject_cast<SplashScreen*>(gate->currentView()));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return viewName() == QStringLiteral("child"); }));
    EXPECT_EQ(childBuilds, 1);
    const QString log = TestEnv::readDebugLog();
    EXPECT_TRUE(log.contains(QStringLiteral("[OrganizationGate] initState called")));
    EXPECT_TRUE(log.contains(QStringLiteral("[OrganizationGate] builder saw state: OrganizationReady")));
}

TEST_F(OrganizationGateTest, AFailureShowsItsSentenceUntilTryAgainSucceeds) {
    server.setFault(BackendTestServer::Fault::serverError, "/rest/v1/stores");
    makeGate();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return qobject_cast<OrganizationErrorScreen*>(gate->currentView()); }));
    auto* screen = qobject_cast<OrganizationErrorScreen*>(gate->currentView());
    EXPECT_EQ(screen->messageLabel()->text(), trKey("auth.errors.serverError"));
    EXPECT_EQ(screen->titleLabel()->text(), trKey("organization.setupErrorTitle"));
    EXPECT_EQ(screen->retryButton()->label(), trKey("organization.tryAgain"));
    EXPECT_FALSE(screen->retryButton()->isLoading());
    EXPECT_EQ(childBuilds, 0);
    EXPECT_EQ(server.requestsTo("DELETE", "/rest/v1/users").size(), 1u);

    // Still failing: the splash, then the error page again.
    server.clearRequests();
    screen->retryButton()->click();
    EXPECT_TRUE(qobject_cast<SplashScreen*>(gate->currentView()));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return qobject_cast<OrganizationErrorScreen*>(gate->currentView()); }));
    EXPECT_EQ(server.requestsTo("GET", "/rest/v1/users").size(), 1u);  // the whole bootstrap ran again

    server.setFault(BackendTestServer::Fault::none, "/rest/v1/stores");
    qobject_cast<OrganizationErrorScreen*>(gate->currentView())->retryButton()->click();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return viewName() == QStringLiteral("child"); }));
    EXPECT_EQ(childBuilds, 1);
    EXPECT_TRUE(cachedOrganization());
}

// With the service down, the set-up page leads on to the shop offline or signs out, and
// says what went wrong in the page's language.
TEST_F(OrganizationGateTest, TheErrorPageLeadsOfflineOrSignsOutInEitherLanguage) {
    server.setFault(BackendTestServer::Fault::dropped, "/rest/v1/users");
    int signOuts = 0;
    makeGate();
    gate->setWaysOut(
        [] {
            auto* road = new QWidget;
            road->setObjectName(QStringLiteral("offline"));
            return road;
        },
        [&] { ++signOuts; });
    ASSERT_TRUE(TestEnv::waitUntil([&] { return qobject_cast<OrganizationErrorScreen*>(gate->currentView()); }));
    QPointer<OrganizationErrorScreen> screen = qobject_cast<OrganizationErrorScreen*>(gate->currentView());
    ASSERT_NE(screen->offlineButton(), nullptr);
    ASSERT_NE(screen->signOutButton(), nullptr);
    const QString english = screen->messageLabel()->text();
    EXPECT_EQ(english, trKey("auth.errors.noConnection"));
    Localization::instance().setLocale(QStringLiteral("ar"));
    EXPECT_EQ(screen->messageLabel()->text(), trKey("auth.errors.noConnection"));
    EXPECT_NE(screen->messageLabel()->text(), english);
    EXPECT_EQ(screen->offlineButton()->label(), trKey("organization.continueOffline"));
    EXPECT_EQ(screen->signOutButton()->text(), trKey("organization.signOut"));
    Localization::instance().setLocale(QStringLiteral("en"));

    screen->signOutButton()->click();
    EXPECT_EQ(signOuts, 1);
    screen->offlineButton()->click();
    EXPECT_EQ(viewName(), QStringLiteral("offline"));
    EXPECT_EQ(childBuilds, 0);
    // A later answer of the bootstrap leaves the shop where it is.
    TestEnv::wait(gate->cubit()->ensureOrganization(account()));
    TestEnv::flushEvents();
    EXPECT_EQ(viewName(), QStringLiteral("offline"));
}

TEST_F(OrganizationGateTest, ClosingTheGateWhileAskingCachesNothing) {
    server.setSlowDelay(std::chrono::milliseconds(300));
    server.setFault(BackendTestServer::Fault::slow, "/rest/v1/users");
    makeGate();
    QPointer<OrganizationCubit> cubit = gate->cubit();
    delete gate.data();
    EXPECT_TRUE(cubit.isNull());
    // The backend calls already under way run to their end; nothing is cached after them.
    ASSERT_TRUE(TestEnv::waitUntil([&] { return server.requestsTo("POST", "/rest/v1/stores").size() == 1; }));
    QTimer pause;
    pause.setSingleShot(true);
    pause.start(200);
    TestEnv::waitUntil([&] { return !pause.isActive(); });
    EXPECT_FALSE(cachedOrganization());
}

// A store made at the first sign-in takes the shop's own name and currency; an existing
// store is the account's record and its values win here.
TEST_F(OrganizationGateTest, SettingsFollowTheStoreAfterTheBootstrap) {
    registerSettings();
    writeLocalSettings("Corner Shop", "USD", "$");
    {
        OrganizationCubit cubit(preferences, repository);
        TestEnv::wait(cubit.ensureOrganization(account()));
        ASSERT_TRUE(std::holds_alternative<OrganizationReady>(cubit.state()));
    }
    ASSERT_TRUE(TestEnv::waitUntil([&] {
        const auto rows = server.rows("stores");
        return rows.size() == 1 && rows[0]["name"] == "Corner Shop";
    }));
    EXPECT_EQ(server.rows("stores")[0]["currency_code"], "USD");
    EXPECT_EQ(localSettings(), (SettingsBusinessData{"Corner Shop", "USD", "$", false, 14, false}));
    ASSERT_TRUE(
        TestEnv::waitUntil([&] { return store.getBool(QStringLiteral("settings_business_sync_dirty")) == false; }));

    // Another account whose store already exists: its values replace the local ones.
    server.clearTable("stores");
    addUserRow(kOtherId, "second@example.com");
    addStoreRow("Remote Shop", "2026-02-01T08:00:00+00:00", kOtherId);
    {
        OrganizationCubit cubit(preferences, repository);
        TestEnv::wait(cubit.ensureOrganization(account(kOtherId, "second@example.com")));
        ASSERT_TRUE(std::holds_alternative<OrganizationReady>(cubit.state()));
    }
    ASSERT_TRUE(TestEnv::waitUntil([&] { return localSettings().storeName == QStringLiteral("Remote Shop"); }));
    EXPECT_EQ(localSettings().currency, QStringLiteral("USD"));
    EXPECT_EQ(server.rows("stores").at(0)["name"], "Remote Shop");
    EXPECT_TRUE(server.requestsTo("PATCH", "/rest/v1/stores").size() == 1u);  // only the first account's push
}

TEST_F(OrganizationGateTest, AFailedFirstPushIsRetriedByTheNextSync) {
    registerSettings();
    writeLocalSettings("Corner Shop", "USD", "$");
    server.failRequest("PATCH", "/rest/v1/stores", 503, "XX000", "unavailable");
    {
        OrganizationCubit cubit(preferences, repository);
        TestEnv::wait(cubit.ensureOrganization(account()));
    }
    ASSERT_TRUE(TestEnv::waitUntil([&] { return server.requestsTo("PATCH", "/rest/v1/stores").size() == 1; }));
    EXPECT_EQ(server.rows("stores").at(0)["name"], "owner's Store");
    EXPECT_EQ(store.getBool(QStringLiteral("settings_business_sync_dirty")), true);

    // The next start's sync: the local values are the newer ones and go out.
    server.clearFaults();
    TestEnv::wait(settings->syncInBackground());
    EXPECT_EQ(server.rows("stores").at(0)["name"], "Corner Shop");
    EXPECT_EQ(localSettings().storeName, QStringLiteral("Corner Shop"));
}

}  // namespace
