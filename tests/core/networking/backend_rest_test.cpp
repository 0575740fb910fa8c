#include "core/networking/backend_client.h"
#include "core/networking/backend_errors.h"
#include "support/backend_test_server.h"
#include "support/test_env.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

template <typename E, typename T>
E waitForError(QCoro::Task<T> task) {
    try {
        TestEnv::wait(std::move(task));
    } catch (const E& error) {
        return error;
    }
    throw std::runtime_error("expected an error");
}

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
    const std::vector<std::string> values{
        "plain", "a&id=neq.0", "comma,dot.(paren)", "space and+plus", "100%", "عربي", "x#frag", "q?=;/"};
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
    server.insertRow("stores", Json{{"owner_id", "u1"}, {"name", "old"}, {"created_at", "2024-01-01T00:00:00+00:00"}});
    server.insertRow("stores", Json{{"owner_id", "u1"}, {"name", "undated"}, {"created_at", nullptr}});
    server.insertRow("stores", Json{{"owner_id", "u1"}, {"name", "new"}, {"created_at", "2025-01-01T00:00:00+00:00"}});
    server.insertRow("stores", Json{{"owner_id", "u2"}, {"name", "other"}});

    auto newest = [&](const char* owner) {
        return client->from("stores").eq("owner_id", owner).order("created_at", false, false).limit(1).maybeSingle();
    };
    const auto found = TestEnv::wait(newest("u1"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->value("name", ""), "new");
    EXPECT_EQ(server.requests().back().params.find("order")->second, "created_at.desc.nullslast");
    EXPECT_EQ(server.requests().back().params.find("limit")->second, "1");
    EXPECT_FALSE(TestEnv::wait(newest("nobody")));

    const auto several = waitForError<RestError>(client->from("stores").eq("owner_id", "u1").maybeSingle());
    EXPECT_EQ(several.code(), QStringLiteral("PGRST116"));
    const auto none = waitForError<RestError>(client->from("stores").eq("owner_id", "nobody").single());
    EXPECT_EQ(none.code(), QStringLiteral("PGRST116"));
    EXPECT_EQ(TestEnv::wait(client->from("stores").eq("owner_id", "u2").single()).value("name", ""), "other");
}

TEST_F(BackendRestTest, InsertUpdateAndDeleteAnswerWhatChanged) {
    const Json inserted = TestEnv::wait(client->from("users").insert(Json{{"id", "u1"}, {"email", "ann@shop.test"}}));
    ASSERT_EQ(inserted.size(), 1u);
    EXPECT_EQ(inserted.at(0).value("email", ""), "ann@shop.test");
    EXPECT_TRUE(inserted.at(0).contains("created_at"));
    EXPECT_NE(server.requests().back().headers.at("Prefer").find("return=representation"), std::string::npos);

    const auto duplicate = waitForError<RestError>(client->from("users").insert(Json{{"id", "u1"}, {"email", "x"}}));
    EXPECT_EQ(duplicate.code(), QStringLiteral("23505"));
    EXPECT_EQ(duplicate.status(), 409);

    const Json changed = TestEnv::wait(client->from("users").eq("id", "u1").update(Json{{"email", "new@shop.test"}}));
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed.at(0).value("email", ""), "new@shop.test");
    EXPECT_TRUE(TestEnv::wait(client->from("users").eq("id", "nobody").update(Json{{"email", "x"}})).empty());

    TestEnv::wait(client->from("users").eq("id", "u1").remove());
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

    server.setSlowDelay(5s);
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
