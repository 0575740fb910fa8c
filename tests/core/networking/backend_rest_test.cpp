#include "core/networking/backend_client.h"
#include "core/networking/backend_errors.h"
#include "support/backend_test_server.h"
#include "support/test_env.h"
#include "support/wait_for_error.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

constexpr const char* kOwner1 = "5d3f2c1a-7b8e-4f60-9a1b-2c3d4e5f6a70";
constexpr const char* kOwner2 = "0b9e8d7c-6a5f-4e3d-8c2b-1a0f9e8d7c6b";
constexpr const char* kNobody = "00000000-0000-4000-8000-000000000000";

class BackendRestTest : public ::testing::Test {
protected:
    void SetUp() override {
        client = std::make_shared<BackendClient>(BackendConfig::make(server.url(), BackendTestServer::kApiKey),
                                                 dir.filePath(QStringLiteral("session.json")));
    }
    void TearDown() override { client.reset(); }

    BackendTestServer server;
    QTemporaryDir dir;
    std::shared_ptr<BackendClient> client;
};

TEST_F(BackendRestTest, FilterValuesArePercentEncodedAndCannotAddParameters) {
    const std::vector<std::string> values{"plain",  "a&id=neq.0", "comma,dot.(paren)", "space and+plus", "100%", "عربي",
                                          "x#frag", "q?=;/"};
    for (const auto& value : values) server.insertRow("stores", Json{{"name", value}});

    for (const auto& value : values) {
        const Json rows = TestEnv::wait(client->from("stores").eq("name", QString::fromStdString(value)).get());
        ASSERT_EQ(rows.size(), 1u) << value;
        EXPECT_EQ(rows.at(0).value("name", ""), value);
        const auto sent = server.requests().back();
        EXPECT_EQ(sent.params.count("id"), 0u) << sent.target;
        EXPECT_EQ(sent.params.find("name")->second, "eq." + value);
    }
    EXPECT_THROW(client->from("stores").eq("name;drop", "x"), std::invalid_argument);
    EXPECT_THROW(client->from("stores?select=id"), std::invalid_argument);
}

TEST_F(BackendRestTest, OrderLimitAndOptionalSingleRow) {
    server.insertRow("stores",
                     Json{{"owner_id", kOwner1}, {"name", "old"}, {"created_at", "2024-01-01T00:00:00+00:00"}});
    server.insertRow("stores", Json{{"owner_id", kOwner1}, {"name", "undated"}, {"created_at", nullptr}});
    server.insertRow("stores",
                     Json{{"owner_id", kOwner1}, {"name", "new"}, {"created_at", "2025-01-01T00:00:00+00:00"}});
    server.insertRow("stores", Json{{"owner_id", kOwner2}, {"name", "other"}});

    auto newest = [&](const char* owner) {
        return client->from("stores").eq("owner_id", owner).order("created_at", false, false).limit(1).maybeSingle();
    };
    const auto found = TestEnv::wait(newest(kOwner1));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->value("name", ""), "new");
    EXPECT_EQ(server.requests().back().params.find("order")->second, "created_at.desc.nullslast");
    EXPECT_EQ(server.requests().back().params.find("limit")->second, "1");
    EXPECT_FALSE(TestEnv::wait(newest(kNobody)));

    const auto several = waitForError<RestError>(client->from("stores").eq("owner_id", kOwner1).maybeSingle());
    EXPECT_EQ(several.code(), QStringLiteral("PGRST116"));
    const auto none = waitForError<RestError>(client->from("stores").eq("owner_id", kNobody).single());
    EXPECT_EQ(none.code(), QStringLiteral("PGRST116"));
    EXPECT_EQ(TestEnv::wait(client->from("stores").eq("owner_id", kOwner2).single()).value("name", ""), "other");
}

TEST_F(BackendRestTest, InsertUpdateAndDeleteAnswerWhatChanged) {
    const Json inserted =
        TestEnv::wait(client->from("users").insert(Json{{"id", kOwner1}, {"email", "ann@shop.test"}}));
    ASSERT_EQ(inserted.size(), 1u);
    EXPECT_EQ(inserted.at(0).value("email", ""), "ann@shop.test");
    EXPECT_TRUE(inserted.at(0).contains("created_at"));
    EXPECT_NE(server.requests().back().headers.at("Prefer").find("return=representation"), std::string::npos);

    const auto duplicate = waitForError<RestError>(client->from("users").insert(Json{{"id", kOwner1}, {"email", "x"}}));
    EXPECT_EQ(duplicate.code(), QStringLiteral("23505"));
    EXPECT_EQ(duplicate.status(), 409);

    const Json changed =
        TestEnv::wait(client->from("users").eq("id", kOwner1).update(Json{{"email", "new@shop.test"}}));
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed.at(0).value("email", ""), "new@shop.test");
    EXPECT_TRUE(TestEnv::wait(client->from("users").eq("id", kNobody).update(Json{{"email", "x"}})).empty());

    TestEnv::wait(client->from("users").eq("id", kOwner1).remove());
    EXPECT_TRUE(server.rows("users").empty());
}

TEST_F(BackendRestTest, RequestsCarryTheKeyAndTheSignedInUsersToken) {
    server.insertRow("app_versions", Json{{"platform", "windows"}, {"is_active", true}, {"latest_version", "1.2.0"}});
    auto activeWindows = [&] {
        return client->from("app_versions").eq("platform", "windows").eq("is_active", "true").limit(1).get();
    };
    EXPECT_EQ(TestEnv::wait(activeWindows()).size(), 1u);
    auto sent = server.requests().back();
    EXPECT_EQ(sent.headers.at("apikey"), BackendTestServer::kApiKey);
    EXPECT_EQ(sent.headers.at("Authorization"), std::string("Bearer ") + BackendTestServer::kApiKey);

    server.addUser("ann@shop.test", "secret-1");
    TestEnv::wait(client->signInWithPassword("ann@shop.test", "secret-1"));
    TestEnv::wait(activeWindows());
    sent = server.requests().back();
    EXPECT_EQ(sent.headers.at("Authorization"), "Bearer " + client->currentSession()->accessToken.toStdString());
}

TEST_F(BackendRestTest, FailuresAreTypedAndBoundedInTime) {
    server.setFault(BackendTestServer::Fault::serverError, "/rest/v1/stores");
    const auto failed = waitForError<RestError>(client->from("stores").get());
    EXPECT_EQ(failed.status(), 500);

    server.setFault(BackendTestServer::Fault::malformed, "/rest/v1/stores");
    const auto garbage = waitForError<BackendError>(client->from("stores").get());
    EXPECT_TRUE(garbage.text().startsWith(QStringLiteral("Malformed"))) << garbage.what();

    server.setFault(BackendTestServer::Fault::slow, "/rest/v1/stores");
    const auto slow = waitForError<BackendTransportError>(client->from("stores").timeout(300ms).get());
    EXPECT_TRUE(slow.timedOut());
    EXPECT_TRUE(slow.text().startsWith(QStringLiteral("Timeout: ")));

    auto unreachable = std::make_shared<BackendClient>(
        BackendConfig::make(QStringLiteral("http://127.0.0.1:9"), BackendTestServer::kApiKey),
        dir.filePath(QStringLiteral("other.json")));
    const auto refused = waitForError<BackendTransportError>(unreachable->from("stores").get());
    EXPECT_FALSE(refused.timedOut());
    EXPECT_TRUE(refused.text().startsWith(QStringLiteral("Network error: ")));

    auto wrongKey = std::make_shared<BackendClient>(BackendConfig::make(server.url(), QStringLiteral("sb_wrong")),
                                                    dir.filePath(QStringLiteral("third.json")));
    server.setFault(BackendTestServer::Fault::none, "/rest/v1/stores");
    EXPECT_EQ(waitForError<RestError>(wrongKey->from("stores").get()).status(), 401);
}

}  // namespace

namespace {

// Tables answer as the hosted database does: typed columns, the database's error codes.
TEST_F(BackendRestTest, TablesRefuseUnknownColumnsAndMalformedValues) {
    const Json store = server.insertRow("stores", Json{{"owner_id", kOwner1}, {"name", "Corner Shop"}});
    const QString storeId = QString::fromStdString(store.at("id").get<std::string>());
    EXPECT_EQ(store.at("currency_code"), nullptr);  // every column, null when not given
    EXPECT_THROW(server.insertRow("stores", Json{{"colour", "red"}}), std::invalid_argument);

    struct Case {
        const char* what;
        std::function<QCoro::Task<Json>()> call;
        int status;
        const char* code;
    };
    const std::vector<Case> cases{
        {"insert of an unknown column",
         [&] {
             return client->from("stores").insert(Json{{"owner_id", kOwner1}, {"colour", "red"}});
         },
         400, "PGRST204"},
        {"update of an unknown column",
         [&] {
             return client->from("stores").eq("id", storeId).update(Json{{"currency", "USD"}});
         },
         400, "PGRST204"},
        {"filter on an unknown column", [&] { return client->from("stores").eq("store_id", storeId).get(); }, 400,
         "42703"},
        {"select of an unknown column", [&] { return client->from("stores").select("id,title").get(); }, 400, "42703"},
        {"filter with a malformed uuid", [&] { return client->from("stores").eq("id", "nobody").get(); }, 400, "22P02"},
        {"insert of a malformed uuid",
         [&] {
             return client->from("stores").insert(Json{{"owner_id", "u1"}, {"name", "x"}});
         },
         400, "22P02"},
        {"insert of a text into a yes/no column",
         [&] {
             return client->from("stores").insert(Json{{"owner_id", kOwner1}, {"is_active", "maybe"}});
         },
         400, "22P02"},
        {"unknown table", [&] { return client->from("shops").get(); }, 404, "PGRST205"},
    };
    for (const auto& c : cases) {
        const auto error = waitForError<RestError>(c.call());
        EXPECT_EQ(error.status(), c.status) << c.what;
        EXPECT_EQ(error.code(), QString::fromLatin1(c.code)) << c.what << ": " << error.message().toStdString();
    }
    EXPECT_EQ(server.rows("stores").size(), 1u);  // nothing refused was stored
    EXPECT_EQ(server.rows("stores").at(0).at("currency_code"), nullptr);

    // select names the columns of the answer, in its order.
    const Json narrow = TestEnv::wait(client->from("stores").select("name,id").eq("id", storeId).get());
    ASSERT_EQ(narrow.size(), 1u);
    EXPECT_EQ(narrow.at(0).dump(), Json({{"name", "Corner Shop"}, {"id", storeId.toStdString()}}).dump());
    // A uuid filter matches whatever the letter case.
    EXPECT_EQ(TestEnv::wait(client->from("stores").eq("id", storeId.toUpper()).get()).size(), 1u);
}

// With Accept: application/vnd.pgrst.object+json the answer is one object, or 406.
TEST_F(BackendRestTest, ASingleObjectIsAskedForWithTheObjectMediaType) {
    server.insertRow("stores", Json{{"owner_id", kOwner1}, {"name", "a"}});
    server.insertRow("stores", Json{{"owner_id", kOwner1}, {"name", "b"}});
    server.insertRow("stores", Json{{"owner_id", kOwner2}, {"name", "c"}});

    auto ask = [&](QByteArray method, QString query, QByteArray body = {}) {
        HttpRequest request;
        request.method = method;
        request.url = client->endpoint(QStringLiteral("/rest/v1/stores"));
        request.url.setQuery(query);
        request.headers = {{"Authorization", QByteArray("Bearer ") + BackendTestServer::kApiKey},
                           {"Accept", "application/vnd.pgrst.object+json"},
                           {"Prefer", "return=representation"}};
        request.body = body;
        return TestEnv::wait(client->send(request));
    };
    const HttpResponse one = ask("GET", QStringLiteral("select=name&owner_id=eq.%1").arg(kOwner2));
    EXPECT_EQ(one.status, 200);
    EXPECT_EQ(Json::parse(one.body.toStdString()), Json({{"name", "c"}}));

    for (const QString& owner : {QString::fromLatin1(kOwner1), QString::fromLatin1(kNobody)}) {
        const HttpResponse refused = ask("GET", QStringLiteral("owner_id=eq.%1").arg(owner));
        EXPECT_EQ(refused.status, 406);
        const Json body = Json::parse(refused.body.toStdString());
        EXPECT_EQ(body.value("code", ""), "PGRST116");
        EXPECT_EQ(body.value("message", ""), "Cannot coerce the result to a single JSON object");
    }

    const HttpResponse inserted = ask("POST", QStringLiteral("select=*"),
                                      QByteArray::fromStdString(Json{{"owner_id", kOwner2}, {"name", "d"}}.dump()));
    EXPECT_EQ(inserted.status, 201);
    EXPECT_TRUE(Json::parse(inserted.body.toStdString()).is_object());
    const HttpResponse two =
        ask("POST", QStringLiteral("select=*"),
            QByteArray::fromStdString(Json::array({Json{{"name", "e"}}, Json{{"name", "f"}}}).dump()));
    EXPECT_EQ(two.status, 406);
    EXPECT_EQ(server.rows("stores").size(), 4u);  // the refused insert stored nothing
}

// Access tokens are signed JWTs; an expired or forged one is refused the way the
// service does, while the publishable key stays the anonymous bearer.
TEST_F(BackendRestTest, ExpiredAndForgedTokensAreRefusedWithTheServiceCodes) {
    server.addUser("ann@shop.test", "secret-1");
    TestEnv::wait(client->signInWithPassword("ann@shop.test", "secret-1"));
    const QString token = client->currentSession()->accessToken;
    EXPECT_EQ(token.count(QLatin1Char('.')), 2);
    const Json claims = Json::parse(
        QByteArray::fromBase64(token.section(QLatin1Char('.'), 1, 1).toLatin1(), QByteArray::Base64UrlEncoding)
            .toStdString());
    EXPECT_EQ(claims.value("email", ""), "ann@shop.test");
    EXPECT_EQ(claims.value("role", ""), "authenticated");
    EXPECT_EQ(claims.value("sub", ""), client->currentUser()->id.toStdString());
    EXPECT_TRUE(claims.contains("exp"));

    auto getWith = [&](const QString& bearer) {
        HttpRequest request;
        request.url = client->endpoint(QStringLiteral("/rest/v1/stores"));
        request.headers = {{"Authorization", "Bearer " + bearer.toUtf8()}};
        return TestEnv::wait(client->send(request));
    };
    EXPECT_EQ(getWith(token).status, 200);
    QString forged = token;
    forged[forged.size() - 2] = forged.at(forged.size() - 2) == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    for (const QString& bad : {forged, QStringLiteral("random-opaque-token")}) {
        const HttpResponse refused = getWith(bad);
        EXPECT_EQ(refused.status, 401);
        EXPECT_EQ(Json::parse(refused.body.toStdString()).value("code", ""), "PGRST303");
    }

    // The client still thinks its token good; the service's clock says otherwise.
    server.advanceClock(std::chrono::seconds(3601));
    const auto expired = waitForError<RestError>(client->from("stores").get());
    EXPECT_EQ(expired.status(), 401);
    EXPECT_EQ(expired.code(), QStringLiteral("PGRST303"));
    EXPECT_EQ(expired.message(), QStringLiteral("JWT expired"));

    HttpRequest raw;
    raw.url = client->endpoint(QStringLiteral("/rest/v1/stores"));
    raw.headers = {{"Authorization", "Bearer " + token.toUtf8()}};
    QNetworkAccessManager network;
    QNetworkRequest request(raw.url);
    request.setRawHeader("apikey", BackendTestServer::kApiKey);
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    QNetworkReply* reply = network.get(request);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return reply->isFinished(); }));
    EXPECT_TRUE(reply->rawHeader("WWW-Authenticate").contains("invalid_token"));
    delete reply;

    EXPECT_EQ(getWith(QString::fromLatin1(BackendTestServer::kApiKey)).status, 200);
}

}  // namespace
