#include "app/my_app.h"
#include "app/startup.h"
#include "core/dependency_injection/service_locator.h"
#include "core/logger/debug_logger.h"
#include "core/navigation/app_navigator.h"
#include "core/networking/backend_client.h"
#include "core/networking/backend_session_store.h"
#include "core/startup/startup_gate.h"
#include "features/auth/presentation/screens/login_screen.h"
#include "features/landing_page/presentation/landing_page.h"
#include "support/backend_test_server.h"
#include "support/test_env.h"

#include <QFile>
#include <QMainWindow>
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

    MyApp* start(const QStringList& arguments) {
        serviceLocator().reset();
        DebugLogger::init();
        TestEnv::wait(Startup::run(arguments));
        return qobject_cast<MyApp*>(Startup::mainWindow()->centralWidget());
    }

    QTemporaryDir base;
    BackendTestServer server;
};

TEST_F(AuthStart, TheConfirmationLinkAsFirstArgumentSignsInAndLeadsToTheFirstRunPage) {
    // The sign-up happened in an earlier run, which kept the verifier where this one looks.
    {
        auto earlier = std::make_shared<BackendClient>(
            BackendConfig::make(server.url(), BackendTestServer::kApiKey), BackendSessionStore::defaultPath());
        TestEnv::wait(earlier->signUp(QStringLiteral("new@shop.test"), QStringLiteral("secret-1"), std::nullopt,
                                      QStringLiteral("corvanedesk://auth")));
    }
    const QString link = QString::fromStdString(server.lastEmail("new@shop.test")->link);
    const QString code = QUrlQuery(QUrl(link)).queryItemValue(QStringLiteral("code"));
    ASSERT_FALSE(code.isEmpty());

    MyApp* root = start({link});
    ASSERT_NE(root, nullptr);
    // After the sign-in, a new start-up gate alone on the stack leads to the first-run page.
    ASSERT_TRUE(TestEnv::waitUntil([&] {
        auto* gate = qobject_cast<StartupGate*>(rootNavigatorKey().currentPage());
        return gate && gate != root->startupGate() && gate->findChild<LandingPage*>() != nullptr;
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
    EXPECT_TRUE(log.contains(QStringLiteral("Navigate -> StartupGate")));
    EXPECT_FALSE(log.contains(code)) << "the one-time code reached the log";
}

TEST_F(AuthStart, OtherLinksReachNoExchange) {
    for (const char* link : {"corvanedesk://other?code=1", "https://example.com/auth?code=1"}) {
        MyApp* root = start({QString::fromLatin1(link)});
        ASSERT_NE(root, nullptr);
        ASSERT_TRUE(TestEnv::waitUntil(
            [&] { return qobject_cast<auth::LoginScreen*>(rootNavigatorKey().currentPage()) != nullptr; }))
            << link;
        EXPECT_TRUE(server.requestsTo("POST", "/auth/v1/token").empty()) << link;
        EXPECT_TRUE(TestEnv::readDebugLog().contains(QStringLiteral("Ignored a link that is not an account link")));
        delete Startup::mainWindow();
    }
}

}  // namespace
