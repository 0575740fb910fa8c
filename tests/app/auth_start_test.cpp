#include "app/my_app.h"
#include "app/startup.h"
#include "core/dependency_injection/service_locator.h"
#include "core/dialogs/app_confirm_dialog.h"
#include "core/localization/localization.h"
#include "core/logger/debug_logger.h"
#include "core/navigation/app_navigator.h"
#include "core/networking/backend_client.h"
#include "core/networking/backend_session_store.h"
#include "core/startup/startup_gate.h"
#include "core/storage/storage_service.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_icon_button.h"
#include "features/auth/presentation/screens/auth_gate.h"
#include "features/auth/presentation/screens/login_screen.h"
#include "features/auth/presentation/widgets/auth_form_parts.h"
#include "features/home/presentation/screens/home_screen.h"
#include "features/landing_page/presentation/screens/landing_page.h"
#include "features/organization/presentation/screens/organization_error_screen.h"
#include "support/backend_test_server.h"
#include "support/test_env.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

// Starts the application against the local backend server with the given arguments.
class AuthStart : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("LOCALAPPDATA", QFile::encodeName(base.path()));
        qputenv("AMBREL_BACKEND_URL", server.url().toUtf8());
        qputenv("AMBREL_BACKEND_KEY", BackendTestServer::kApiKey);
        // The session file lives in the process's configuration folder: an earlier test's
        // sign-in must not carry over.
        QFile::remove(BackendSessionStore::defaultPath());
    }
    void TearDown() override {
        delete Startup::mainWindow();
        BackendClient::shutdown();  // before the server
        qunsetenv("AMBREL_BACKEND_URL");
        qunsetenv("AMBREL_BACKEND_KEY");
    }

    static std::shared_ptr<BackendClient> client() { return BackendClient::instance(); }

    MyApp* start(const QStringList& arguments) {
        serviceLocator().reset();
        DebugLogger::init();
        TestEnv::wait(Startup::run(arguments));
        return qobject_cast<MyApp*>(Startup::mainWindow()->centralWidget());
    }

    // Signs the account in as an earlier run did, leaving the session where this run looks.
    void signedInEarlier() {
        server.addUser("ann@shop.test", "secret-1");
        auto earlier = std::make_shared<BackendClient>(BackendConfig::make(server.url(), BackendTestServer::kApiKey),
                                                       BackendSessionStore::defaultPath());
        TestEnv::wait(earlier->signInWithPassword(QStringLiteral("ann@shop.test"), QStringLiteral("secret-1")));
    }
    // The page the root navigator shows, once it holds a T.
    template <typename T>
    T* waitForShown() {
        T* found = nullptr;
        TestEnv::waitUntil([&] {
            QWidget* page = rootNavigatorKey().currentPage();
            if (!page) return false;
            found = qobject_cast<T*>(page);
            if (!found) found = page->findChild<T*>();
            return found != nullptr && found->isVisible();
        });
        return found;
    }
    // A local profile, saved in an earlier (offline) run, so that a start is no first run.
    void addProfile() {
        qputenv("AMBREL_BACKEND_URL", "https://ambrel-offline.invalid");
        start({});
        const QString picture = base.filePath(QStringLiteral("owner.png"));
        QFile file(picture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("png");
        file.close();
        const auto saved =
            TestEnv::wait(serviceLocator().get<StorageService>()->saveUser(picture, QStringLiteral("Owner")));
        ASSERT_TRUE(saved.isSuccess());
        delete Startup::mainWindow();
        BackendClient::shutdown();
        qputenv("AMBREL_BACKEND_URL", server.url().toUtf8());
    }
    // Answers the sign-out question that is open.
    static bool answerSignOut(bool confirm) {
        AppConfirmDialog* dialog = nullptr;
        TestEnv::waitUntil([&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* open = qobject_cast<AppConfirmDialog*>(widget); open && open->isVisible()) dialog = open;
            return dialog != nullptr;
        });
        if (!dialog) return false;
        (confirm ? dialog->confirmButton() : dialog->cancelButton())->click();
        return true;
    }
    static void signOutFromTheSidebar(HomeScreen* home) {
        home->findChild<AppIconButton*>(QStringLiteral("SidebarSignOut"))->click();
    }
    // Records every page the root navigator shows from now on.
    void watchPages() {
        QObject::connect(&rootNavigatorKey(), &RootNavigator::currentChanged, Startup::mainWindow(),
                         [this](QWidget* page) {
                             if (page) pages << QString::fromLatin1(page->metaObject()->className());
                         });
    }

    QTemporaryDir base;
    BackendTestServer server;
    QStringList pages;
};

TEST_F(AuthStart, TheConfirmationLinkAsFirstArgumentSignsInAndLeadsToTheFirstRunPage) {
    // The sign-up happened in an earlier run, which kept the verifier where this one looks.
    {
        auto earlier = std::make_shared<BackendClient>(BackendConfig::make(server.url(), BackendTestServer::kApiKey),
                                                       BackendSessionStore::defaultPath());
        TestEnv::wait(earlier->signUp(QStringLiteral("new@shop.test"), QStringLiteral("secret-1"), std::nullopt,
                                      QStringLiteral("corvanedesk://auth")));
    }
    const QString link = QString::fromStdString(server.lastEmail("new@shop.test")->link);
    const QString code = QUrlQuery(QUrl(link)).queryItemValue(QStringLiteral("code"));
    ASSERT_FALSE(code.isEmpty());

    MyApp* root = start({link});
    ASSERT_NE(root, nullptr);
    // After the sign-in, a start-up gate alone on the stack leads to the first-run page: the
    // first one when its account gate already led there, else a new one.
    ASSERT_TRUE(TestEnv::waitUntil([&] {
        auto* gate = qobject_cast<StartupGate*>(rootNavigatorKey().currentPage());
        return gate && gate->findChild<LandingPage*>() != nullptr;
    }));
    EXPECT_EQ(rootNavigatorKey().depth(), 1);

    const auto exchanges = server.requestsTo("POST", "/auth/v1/token");
    ASSERT_EQ(exchanges.size(), 1u);
    EXPECT_EQ(exchanges[0].params.find("grant_type")->second, "pkce");
    const Json body = Json::parse(exchanges[0].body);
    EXPECT_EQ(body.value("auth_code", ""), code.toStdString());
    EXPECT_FALSE(body.value("code_verifier", "").empty());
    EXPECT_TRUE(server.userConfirmed("new@shop.test"));

    const QString log = TestEnv::readDebugLog();
    EXPECT_TRUE(log.contains(QStringLiteral("URI: corvanedesk://auth\n")));
    EXPECT_TRUE(log.contains(QStringLiteral("Navigate -> StartupGate")) ||
                log.contains(QStringLiteral("Signed-in road already shown")));
    EXPECT_EQ(log.count(QStringLiteral("[UpdateGate] calling checkForUpdate()")), 1);
    EXPECT_FALSE(log.contains(code)) << "the one-time code reached the log";
}

TEST_F(AuthStart, OtherLinksReachNoExchange) {
    for (const char* link : {"corvanedesk://other?code=1", "https://example.com/auth?code=1"}) {
        MyApp* root = start({QString::fromLatin1(link)});
        ASSERT_NE(root, nullptr);
        ASSERT_TRUE(TestEnv::waitUntil([&] {
            return qobject_cast<auth::LoginScreen*>(rootNavigatorKey().currentPage()) != nullptr;
        })) << link;
        EXPECT_TRUE(server.requestsTo("POST", "/auth/v1/token").empty()) << link;
        EXPECT_TRUE(TestEnv::readDebugLog().contains(QStringLiteral("Ignored a link that is not an account link")));
        delete Startup::mainWindow();
    }
}

// A stored session at start: the signed-in road, and its update check, are built once.
TEST_F(AuthStart, AStoredSessionBuildsTheSignedInRoadOnce) {
    signedInEarlier();
    MyApp* root = start({});
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(TestEnv::waitUntil([] {
        const QString log = TestEnv::readDebugLog();
        return log.contains(QStringLiteral("Signed-in road already shown")) ||
               log.contains(QStringLiteral("Navigate -> StartupGate"));
    }));
    ASSERT_TRUE(TestEnv::waitUntil([&] {
        QWidget* page = rootNavigatorKey().currentPage();
        return page && (page->findChild<LandingPage*>() || page->findChild<HomeScreen*>());
    }));
    EXPECT_EQ(TestEnv::readDebugLog().count(QStringLiteral("[UpdateGate] calling checkForUpdate()")), 1);
    EXPECT_EQ(TestEnv::readDebugLog().count(QStringLiteral("[OrganizationGate] initState called")), 1);
}

// The service fails the account set-up: the page offers the shop offline and a sign-out.
TEST_F(AuthStart, TheSetUpErrorPageLeadsToTheOfflineShopOrSignsOut) {
    signedInEarlier();
    server.setFault(BackendTestServer::Fault::serverError, "/rest/v1/");
    MyApp* root = start({});
    ASSERT_NE(root, nullptr);
    auto* failed = waitForShown<OrganizationErrorScreen>();
    ASSERT_NE(failed, nullptr);
    watchPages();
    failed->offlineButton()->click();
    HomeScreen* home = waitForShown<HomeScreen>();
    ASSERT_NE(home, nullptr);

    // Signing out of the shop reached this way keeps it offline, after asking.
    signOutFromTheSidebar(home);
    ASSERT_TRUE(answerSignOut(false));
    TestEnv::flushEvents();
    EXPECT_TRUE(client()->currentSession());
    signOutFromTheSidebar(home);
    ASSERT_TRUE(answerSignOut(true));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !client()->currentSession(); }));
    ASSERT_TRUE(TestEnv::waitUntil([&] {
        auto* shown = waitForShown<HomeScreen>();
        return shown && shown != home;
    }));
    EXPECT_FALSE(pages.contains(QStringLiteral("auth::LoginScreen"))) << pages.join(u' ').toStdString();
    EXPECT_FALSE(BackendSessionStore(BackendSessionStore::defaultPath()).session());

    // From the set-up page itself, a sign-out leads to the sign-in screen.
    delete Startup::mainWindow();
    BackendClient::shutdown();
    signedInEarlier();
    root = start({});
    failed = waitForShown<OrganizationErrorScreen>();
    ASSERT_NE(failed, nullptr);
    failed->signOutButton()->click();
    ASSERT_TRUE(answerSignOut(true));
    ASSERT_NE(waitForShown<auth::LoginScreen>(), nullptr);
    EXPECT_FALSE(client()->currentSession());
}

// Offline, the sidebar's sign-out asks, forgets the account and goes back to the shop,
// never to a sign-in that cannot work without the service.
TEST_F(AuthStart, SigningOutOfTheOfflineShopAsksAndStaysOffline) {
    signedInEarlier();
    qputenv("AMBREL_BACKEND_URL", "https://ambrel-offline.invalid");
    MyApp* root = start({});
    ASSERT_NE(root, nullptr);
    HomeScreen* home = waitForShown<HomeScreen>();
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(client()->currentSession());
    watchPages();

    signOutFromTheSidebar(home);
    ASSERT_TRUE(answerSignOut(true));
    ASSERT_TRUE(TestEnv::waitUntil([&] {
        auto* shown = waitForShown<HomeScreen>();
        return shown && shown != home;
    }));
    EXPECT_FALSE(client()->currentSession());
    EXPECT_FALSE(pages.contains(QStringLiteral("auth::LoginScreen"))) << pages.join(u' ').toStdString();

    // Without a session left, signing out again leads to the shop again.
    home = waitForShown<HomeScreen>();
    pages.clear();
    signOutFromTheSidebar(home);
    ASSERT_TRUE(answerSignOut(true));
    ASSERT_TRUE(TestEnv::waitUntil([&] {
        auto* shown = waitForShown<HomeScreen>();
        return shown && shown != home;
    }));
    TestEnv::flushEvents();
    EXPECT_FALSE(pages.contains(QStringLiteral("auth::LoginScreen"))) << pages.join(u' ').toStdString();
    EXPECT_NE(waitForShown<HomeScreen>(), nullptr);
}

// A shop used without an account stays reachable after its sign-out: every later start while
// the service answers offers "Skip for now" on the sign-in screen, into the same shop.
TEST_F(AuthStart, AShopUsedOfflineStaysReachableAtEveryLaterStart) {
    signedInEarlier();
    qputenv("AMBREL_BACKEND_URL", "https://ambrel-offline.invalid");
    start({});
    HomeScreen* home = waitForShown<HomeScreen>();
    ASSERT_NE(home, nullptr);
    signOutFromTheSidebar(home);
    ASSERT_TRUE(answerSignOut(true));
    ASSERT_TRUE(TestEnv::waitUntil([&] {
        auto* shown = waitForShown<HomeScreen>();
        return shown && shown != home;
    }));
    delete Startup::mainWindow();
    BackendClient::shutdown();

    qputenv("AMBREL_BACKEND_URL", server.url().toUtf8());
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        start({});
        // The session check may show a fresh sign-in screen: the one shown when it offers the way.
        QPointer<auth::LoginScreen> login;
        ASSERT_TRUE(TestEnv::waitUntil([&] {
            login = waitForShown<auth::LoginScreen>();
            return login && login->skipButton()->isVisible();
        }));
        login->skipButton()->click();
        ASSERT_NE(waitForShown<HomeScreen>(), nullptr);
        EXPECT_FALSE(client()->currentSession());
        delete Startup::mainWindow();
        BackendClient::shutdown();
    }
}

// A shop never used without an account offers no way past the sign-in.
TEST_F(AuthStart, ASignInOnlyShopOffersNoSkip) {
    server.addUser("ann@shop.test", "secret-1");
    start({});
    // Once the session check has settled on the sign-in screen.
    ASSERT_TRUE(TestEnv::waitUntil([&] {
        auto* gate = waitForShown<auth::AuthGate>();
        return gate && gate->view() == auth::AuthGate::View::login;
    }));
    TestEnv::flushEvents();
    QPointer<auth::LoginScreen> login = waitForShown<auth::LoginScreen>();
    ASSERT_TRUE(login);
    EXPECT_FALSE(login->skipButton()->isVisible());
}

// Online, the sign-out asks first and leads to the sign-in screen.
TEST_F(AuthStart, SigningOutOnlineAsksThenShowsTheSignIn) {
    addProfile();
    signedInEarlier();
    MyApp* root = start({});
    ASSERT_NE(root, nullptr);
    HomeScreen* home = waitForShown<HomeScreen>();
    ASSERT_NE(home, nullptr);
    signOutFromTheSidebar(home);
    ASSERT_TRUE(answerSignOut(false));
    TestEnv::flushEvents();
    EXPECT_EQ(waitForShown<HomeScreen>(), home);
    signOutFromTheSidebar(home);
    ASSERT_TRUE(answerSignOut(true));
    ASSERT_NE(waitForShown<auth::LoginScreen>(), nullptr);
    EXPECT_FALSE(client()->currentSession());
    EXPECT_EQ(server.activeSessions(), 0);
}

// The sign-out question over the offline shop, in both themes and languages, into
// AMBREL_SCREENSHOT_DIR.
TEST_F(AuthStart, Screenshots) {
    const QString out = qEnvironmentVariable("AMBREL_SCREENSHOT_DIR");
    if (out.isEmpty()) GTEST_SKIP() << "AMBREL_SCREENSHOT_DIR is not set";
    QDir().mkpath(out);
    qputenv("AMBREL_BACKEND_URL", "https://ambrel-offline.invalid");
    MyApp* root = start({});
    ASSERT_NE(root, nullptr);
    HomeScreen* home = waitForShown<HomeScreen>();
    ASSERT_NE(home, nullptr);
    for (const bool dark : {false, true}) {
        AppTheme::apply(dark, false);
        for (const char* locale : {"en", "ar"}) {
            Localization::instance().setLocale(QString::fromLatin1(locale));
            signOutFromTheSidebar(home);
            AppConfirmDialog* dialog = nullptr;
            ASSERT_TRUE(TestEnv::waitUntil([&] {
                dialog = Startup::mainWindow()->findChild<AppConfirmDialog*>(QStringLiteral("SignOutDialog"));
                return dialog && dialog->isVisible();
            }));
            TestEnv::waitForAnimations();
            const QString name =
                QStringLiteral("sign_out_%1_%2.png").arg(QLatin1String(dark ? "dark" : "light"), QLatin1String(locale));
            EXPECT_TRUE(Startup::mainWindow()->grab().save(QDir(out).filePath(QStringLiteral("window_") + name)));
            EXPECT_TRUE(dialog->grab().save(QDir(out).filePath(name)));
            dialog->cancelButton()->click();
            ASSERT_TRUE(TestEnv::waitUntil(
                [&] { return !Startup::mainWindow()->findChild<AppConfirmDialog*>(QStringLiteral("SignOutDialog")); }));
        }
    }
    Localization::instance().setLocale(QStringLiteral("en"));
    AppTheme::apply(false, false);
}

}  // namespace
