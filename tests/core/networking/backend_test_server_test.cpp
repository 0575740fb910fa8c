#include "support/backend_test_server.h"
#include "core/networking/backend_client.h"
#include "core/networking/backend_errors.h"
#include "support/test_env.h"
#include "support/wait_for_error.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using Json = nlohmann::ordered_json;

// The faults and modes of the test server that other tests rely on.
namespace {

class BackendTestServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        client = std::make_shared<BackendClient>(BackendConfig::make(server.url(), BackendTestServer::kApiKey),
                                                 dir.filePath(QStringLiteral("session.json")));
    }
    void TearDown() override { client.reset(); }

    HttpResponse post(const QString& path, const QString& query, const Json& body) {
        HttpRequest request;
        request.method = "POST";
        request.url = client->endpoint(path);
        if (!query.isEmpty()) request.url.setQuery(query);
        request.body = QByteArray::fromStdString(body.dump());
        return TestEnv::wait(client->send(request));
    }

    BackendTestServer server;
    QTemporaryDir dir;
    std::shared_ptr<BackendClient> client;
};

TEST_F(BackendTestServerTest, AFailureAnswersOneMethodAndPathInTheServicesErrorShape) {
    server.addUser("ann@shop.test", "secret-1");
    server.failRequest("POST", "/auth/v1/recover", 429, "over_email_send_rate_limit", "Email rate limit exceeded");

    // The auth service's body, in the shape the client asks for and the older one.
    const auto limited = waitForError<AuthError>(client->resetPasswordForEmail("ann@shop.test", std::nullopt));
    EXPECT_EQ(limited.status(), 429);
    EXPECT_EQ(limited.code(), QStringLiteral("over_email_send_rate_limit"));
    EXPECT_EQ(limited.message(), QStringLiteral("Email rate limit exceeded"));
    const HttpResponse older = post(QStringLiteral("/auth/v1/recover"), {}, Json{{"email", "ann@shop.test"}});
    EXPECT_EQ(
        Json::parse(older.body.toStdString()),
        (Json{{"code", 429}, {"error_code", "over_email_send_rate_limit"}, {"msg", "Email rate limit exceeded"}}));
    EXPECT_FALSE(server.lastEmail("ann@shop.test"));
    // Other paths and methods answer as usual.
    EXPECT_NO_THROW(TestEnv::wait(client->signInWithPassword("ann@shop.test", "secret-1")));

    // A prefix with a query matches the query as sent.
    server.failRequest("POST", "/auth/v1/token?grant_type=refresh_token", 500, "unexpected_failure", "boom");
    EXPECT_EQ(waitForError<AuthError>(client->refreshSession()).status(), 500);
    EXPECT_NO_THROW(TestEnv::wait(client->signInWithPassword("ann@shop.test", "secret-1")));

    // REST paths answer with the REST interface's body.
    server.failRequest("POST", "/rest/v1/stores", 409, "23505", "duplicate key value");
    const auto clash = waitForError<RestError>(client->from("stores").insert(Json{{"name", "Corner"}}));
    EXPECT_EQ(clash.status(), 409);
    EXPECT_EQ(clash.code(), QStringLiteral("23505"));
    EXPECT_EQ(clash.message(), QStringLiteral("duplicate key value"));
    const HttpResponse body = post(QStringLiteral("/rest/v1/stores"), {}, Json{{"name", "Corner"}});
    EXPECT_EQ(Json::parse(body.body.toStdString()),
              (Json{{"code", "23505"}, {"details", nullptr}, {"hint", nullptr}, {"message", "duplicate key value"}}));
    EXPECT_NO_THROW(TestEnv::wait(client->from("stores").get()));
    EXPECT_TRUE(server.rows("stores").empty());

    // Removed like a fault.
    server.setFault(BackendTestServer::Fault::none, "/rest/v1/stores", "POST");
    EXPECT_NO_THROW(TestEnv::wait(client->from("stores").insert(Json{{"name", "Corner"}})));
    server.clearFaults();
    EXPECT_NO_THROW(TestEnv::wait(client->resetPasswordForEmail("ann@shop.test", std::nullopt)));
}

TEST_F(BackendTestServerTest, ADroppedConnectionGetsNoAnswerAtAll) {
    server.setFault(BackendTestServer::Fault::dropped, "/rest/v1/stores", "GET");

    const auto dropped = waitForError<BackendTransportError>(client->from("stores").get());
    EXPECT_FALSE(dropped.timedOut());
    EXPECT_TRUE(dropped.text().startsWith(QStringLiteral("Network error: "))) << dropped.what();
    EXPECT_FALSE(server.requestsTo("GET", "/rest/v1/stores").empty());

    server.addUser("ann@shop.test", "secret-1");
    server.setFault(BackendTestServer::Fault::dropped, "/auth/v1/token");
    const auto auth = waitForError<AuthError>(client->signInWithPassword("ann@shop.test", "secret-1"));
    EXPECT_TRUE(auth.isTransport());
    EXPECT_FALSE(client->currentSession());

    // The server goes on answering other requests.
    EXPECT_NO_THROW(TestEnv::wait(client->from("stores").insert(Json{{"name", "Corner"}})));
}

TEST_F(BackendTestServerTest, UnconfirmedAccountsCanBeGivenSessions) {
    server.setSessionsForUnconfirmed(true);

    const AuthResponse signedUp =
        TestEnv::wait(client->signUp("new@shop.test", "secret-1", std::nullopt, std::nullopt));
    ASSERT_TRUE(signedUp.session && signedUp.user);
    EXPECT_FALSE(signedUp.user->emailConfirmedAt);
    EXPECT_FALSE(server.userConfirmed("new@shop.test"));
    EXPECT_EQ(server.lastEmail("new@shop.test")->type, "signup");
    TestEnv::wait(client->signOut());

    const AuthResponse signedIn = TestEnv::wait(client->signInWithPassword("new@shop.test", "secret-1"));
    ASSERT_TRUE(signedIn.session && signedIn.user);
    EXPECT_FALSE(signedIn.user->emailConfirmedAt);
    TestEnv::wait(client->signOut());

    server.setSessionsForUnconfirmed(false);
    EXPECT_EQ(waitForError<AuthError>(client->signInWithPassword("new@shop.test", "secret-1")).code(),
              QStringLiteral("email_not_confirmed"));
}

}  // namespace
