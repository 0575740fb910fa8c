#include "organization_test_fixture.h"

#include "core/networking/backend_errors.h"
#include "features/organization/data/repositories/organization_error_mapper.h"

#include <QTimer>

namespace {

using Json = nlohmann::ordered_json;

// The set-up page's messages are translation keys.
const QString kGeneric = QStringLiteral("organization.errors.generic");
const QString kNetwork = QStringLiteral("auth.errors.noConnection");
const QString kTimeout = QStringLiteral("auth.errors.timeout");
const QString kServer = QStringLiteral("auth.errors.serverError");
const QString kBadAnswer = QStringLiteral("auth.errors.badAnswer");

class OrganizationBootstrapTest : public OrganizationFixture {
protected:
    // Runs the bootstrap on a new state holder; answers the state names it went through.
    std::vector<QString> run(const auth::AuthUserModel& user = account()) {
        OrganizationCubit cubit(preferences, repository);
        std::vector<QString> seen;
        QObject::connect(&cubit, &CubitBase::stateChanged, &cubit,
                         [&] { seen.push_back(OrganizationStates::name(cubit.state())); });
        TestEnv::wait(cubit.ensureOrganization(user));
        if (const auto* error = std::get_if<OrganizationError>(&cubit.state())) lastError = error->message;
        return seen;
    }
    QString lastError;
    const std::vector<QString> ready{"OrganizationChecking", "OrganizationReady"};
    const std::vector<QString> failed{"OrganizationChecking", "OrganizationError"};
};

TEST_F(OrganizationBootstrapTest, FirstSignInCreatesTheUserAndStoreAndCachesThem) {
    EXPECT_EQ(run(), ready);

    const std::vector<std::string> expected{
        std::string("GET /rest/v1/users?select=%2A&id=eq.") + kUserId,
        "POST /rest/v1/users?select=%2A",
        "POST /rest/v1/stores?select=%2A",
    };
    EXPECT_EQ(requestLines(), expected);
    const auto posts = server.requestsTo("POST", "/rest/v1/");
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(Json::parse(posts[0].body), (Json{{"id", kUserId}, {"email", "owner@example.com"}}));
    EXPECT_EQ(Json::parse(posts[1].body).dump(), (Json{{"owner_id", kUserId},
                                                       {"name", "owner's Store"},
                                                       {"currency_code", "EGP"},
                                                       {"timezone", "Africa/Cairo"},
                                                       {"is_active", true}})
                                                     .dump());

    const auto cached = cachedOrganization();
    ASSERT_TRUE(cached);
    ASSERT_EQ(cached->begin().key(), "user");
    const Json& user = (*cached)["user"];
    const Json& storeHalf = (*cached)["store"];
    std::vector<std::string> userKeys, storeKeys;
    for (auto it = user.begin(); it != user.end(); ++it) userKeys.push_back(it.key());
    for (auto it = storeHalf.begin(); it != storeHalf.end(); ++it) storeKeys.push_back(it.key());
    EXPECT_EQ(userKeys, (std::vector<std::string>{"id", "email", "created_at"}));
    EXPECT_EQ(storeKeys,
              (std::vector<std::string>{"id", "owner_id", "name", "phone", "address", "logo_url", "currency_code",
                                        "timezone", "is_active", "created_at", "updated_at"}));
    EXPECT_EQ(user["id"], kUserId);
    EXPECT_EQ(storeHalf["id"], server.rows("stores").at(0)["id"]);
    EXPECT_TRUE(storeHalf["phone"].is_null());
    EXPECT_TRUE(user["created_at"].get<std::string>().ends_with("Z"));
    // What toJson wrote reads back as the same rows.
    EXPECT_EQ(StoreModel::fromMap(storeHalf), StoreModel::fromMap(server.rows("stores").at(0)));
    EXPECT_EQ(UserRecordModel::fromMap(user), UserRecordModel::fromMap(server.rows("users").at(0)));

    // The next start goes on from the cache, also without the backend.
    server.clearRequests();
    server.setFault(BackendTestServer::Fault::serverError);
    EXPECT_EQ(run(), ready);
    EXPECT_TRUE(requestLines().empty());

    const QString log = TestEnv::readDebugLog();
    for (const char* line :
         {"========== ensureOrganization ==========", "No existing user - creating user record",
          "User created remotely - creating store", "Owner relationship created (store.owner_id = user.id)",
          "OrganizationCubit: new account initialized and cached", "OrganizationCubit: local cache hit for "})
        EXPECT_TRUE(log.contains(QString::fromLatin1(line))) << line;
}

// A sign-in replaces the first gate by a new one while its bootstrap is still asking.
TEST_F(OrganizationBootstrapTest, TwoGatesOfOneAccountShareOneBootstrap) {
    auto first = std::make_unique<OrganizationCubit>(preferences, repository);
    OrganizationCubit second(preferences, repository);
    auto firstRun = first->ensureOrganization(account());
    auto secondRun = second.ensureOrganization(account());
    first->close();
    TestEnv::wait(std::move(secondRun));
    TestEnv::wait(std::move(firstRun));
    EXPECT_TRUE(std::holds_alternative<OrganizationReady>(second.state()));
    EXPECT_EQ(server.requestsTo("POST", "/rest/v1/users").size(), 1u);
    EXPECT_EQ(server.requestsTo("POST", "/rest/v1/stores").size(), 1u);
    ASSERT_TRUE(cachedOrganization());
    EXPECT_EQ((*cachedOrganization())["store"]["id"], server.rows("stores").at(0)["id"]);

    // Once it has ended, the next call asks again.
    store.clear();
    server.clearRequests();
    EXPECT_EQ(run(), ready);
    EXPECT_EQ(requestLines().size(), 2u);
}

TEST_F(OrganizationBootstrapTest, AFailedStoreInsertDeletesTheNewUserRow) {
    server.setFault(BackendTestServer::Fault::serverError, "/rest/v1/stores");
    EXPECT_EQ(run(), failed);
    EXPECT_EQ(lastError, kServer);
    EXPECT_EQ(requestLines().back(), std::string("DELETE /rest/v1/users?id=eq.") + kUserId);
    EXPECT_TRUE(server.rows("users").empty());
    EXPECT_FALSE(cachedOrganization());
    const QString log = TestEnv::readDebugLog();
    EXPECT_TRUE(log.contains(QStringLiteral("Store creation failed - rolling back user record")));
    EXPECT_TRUE(log.contains(QStringLiteral("createStore failed: ")));
    EXPECT_TRUE(log.contains(QStringLiteral("OrganizationCubit: ensureOrganization failed - ") + kServer));

    // When the rollback fails too, the user row stays and the next run only adds the store.
    server.failRequest("DELETE", "/rest/v1/users", 500, "XX000", "internal error");
    EXPECT_EQ(run(), failed);
    EXPECT_EQ(server.rows("users").size(), 1u);
    EXPECT_TRUE(TestEnv::readDebugLog().contains(QStringLiteral("Rollback deleteUserRecord failed: ")));
    server.clearFaults();
    server.clearRequests();
    EXPECT_EQ(run(), ready);
    EXPECT_EQ(requestLines(), (std::vector<std::string>{std::string("GET /rest/v1/users?select=%2A&id=eq.") + kUserId,
                                                        std::string("GET /rest/v1/stores?select=%2A&owner_id=eq.") +
                                                            kUserId + "&order=created_at.desc.nullslast&limit=1",
                                                        "POST /rest/v1/stores?select=%2A"}));
    EXPECT_EQ(server.rows("stores").at(0)["name"], "owner's Store");
    EXPECT_TRUE(TestEnv::readDebugLog().contains(QStringLiteral("User exists but has no store - creating store only")));
}

TEST_F(OrganizationBootstrapTest, StoreInsertErrorsShowTheirSentence) {
    struct Case {
        int status;
        const char* code;  // nullptr: the connection drops without an answer
        QString expected;
    };
    const Case cases[] = {
        {403, "42501", QStringLiteral("organization.errors.notAuthorized")},
        {409, "23503", QStringLiteral("organization.errors.storeLink")},
        {409, "23505", QStringLiteral("organization.errors.alreadySetUp")},
        {429, "PGRST000", QStringLiteral("auth.errors.rateLimited")},
        {400, "PGRST204", kGeneric},
        {0, nullptr, kNetwork},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code ? c.code : "dropped");
        server.clearFaults();
        server.clearRequests();
        if (c.code)
            server.failRequest("POST", "/rest/v1/stores", c.status, c.code, "refused");
        else
            server.setFault(BackendTestServer::Fault::dropped, "/rest/v1/stores", "POST");
        EXPECT_EQ(run(), failed);
        EXPECT_EQ(lastError, c.expected);
        EXPECT_EQ(server.requestsTo("DELETE", "/rest/v1/users").size(), 1u);
        EXPECT_TRUE(server.rows("users").empty());
        EXPECT_FALSE(cachedOrganization());
    }
}

TEST_F(OrganizationBootstrapTest, AnExistingOwnerUsesItsNewestStore) {
    addUserRow();
    addStoreRow("Undated", nullptr);
    addStoreRow("Old", "2026-01-01T08:00:00+00:00");
    const Json newest = addStoreRow("Newest", "2026-03-01T08:00:00.123456+00:00");
    addStoreRow("Middle", "2026-02-01T08:00:00+00:00");
    EXPECT_EQ(run(), ready);
    EXPECT_TRUE(server.requestsTo("POST", "/rest/v1/").empty());
    const auto cached = cachedOrganization();
    ASSERT_TRUE(cached);
    EXPECT_EQ((*cached)["store"]["id"], newest["id"]);
    EXPECT_EQ((*cached)["store"]["created_at"], "2026-03-01T08:00:00.123456Z");
    EXPECT_TRUE(
        TestEnv::readDebugLog().contains(QStringLiteral("OrganizationCubit: existing account synced to cache")));
}

TEST_F(OrganizationBootstrapTest, ACacheOfAnotherAccountOrWithoutAStoreIdIsNotUsed) {
    preferences->saveActiveOrganization(Json{{"id", "x"}}, Json{{"id", kOtherId}});
    EXPECT_EQ(run(), ready);
    EXPECT_FALSE(requestLines().empty());
    EXPECT_EQ((*cachedOrganization())["user"]["id"], kUserId);
    EXPECT_TRUE(TestEnv::readDebugLog().contains(
        QStringLiteral("OrganizationCubit: cached organization belongs to a different account - ignoring")));

    // The settings sync finds the store by the cached id: a cache without one is no hit.
    preferences->saveActiveOrganization(Json{{"name", "x"}}, Json{{"id", kUserId}});
    server.clearRequests();
    EXPECT_EQ(run(), ready);
    EXPECT_EQ(requestLines().size(), 2u);  // user, then store
    EXPECT_EQ((*cachedOrganization())["store"]["id"], server.rows("stores").at(0)["id"]);
}

TEST_F(OrganizationBootstrapTest, AFailedRunKeepsTheCache) {
    preferences->saveActiveOrganization(Json{{"id", "s"}}, Json{{"id", kOtherId}});
    const std::string before = store.getString(QStringLiteral("active_organization"))->toStdString();
    server.setFault(BackendTestServer::Fault::malformed, "/rest/v1/users");
    EXPECT_EQ(run(), failed);
    EXPECT_EQ(lastError, kBadAnswer);
    EXPECT_EQ(store.getString(QStringLiteral("active_organization"))->toStdString(), before);
    EXPECT_TRUE(TestEnv::readDebugLog().contains(QStringLiteral("getUserRecord failed: ")));
}

TEST_F(OrganizationBootstrapTest, AClosedStateHolderStoresAndEmitsNothing) {
    server.setSlowDelay(std::chrono::milliseconds(300));
    server.setFault(BackendTestServer::Fault::slow, "/rest/v1/users");
    auto cubit = std::make_unique<OrganizationCubit>(preferences, repository);
    int emitted = 0;
    QObject::connect(cubit.get(), &CubitBase::stateChanged, cubit.get(), [&] { ++emitted; });
    auto task = cubit->ensureOrganization(account());
    EXPECT_EQ(emitted, 1);
    cubit->close();
    TestEnv::wait(std::move(task));
    EXPECT_EQ(emitted, 1);
    EXPECT_FALSE(cachedOrganization());

    // A closed one starts nothing at all.
    server.clearRequests();
    TestEnv::wait(cubit->ensureOrganization(account()));
    EXPECT_TRUE(server.requests().empty());
}

TEST(OrganizationStoreNameTest, TakesThePartBeforeTheFirstAt) {
    const std::pair<const char*, const char*> cases[] = {
        {"ann@example.com", "ann's Store"},   {"ann@b@example.com", "ann's Store"},
        {"no-at-sign", "no-at-sign's Store"}, {"", "'s Store"},
        {"@example.com", "'s Store"},
    };
    for (const auto& [email, name] : cases)
        EXPECT_EQ(OrganizationRepository::_defaultStoreName(QString::fromLatin1(email)), QString::fromLatin1(name))
            << email;
}

TEST(OrganizationErrorMapperTest, MapsRefusalsByTheirCodeAndOtherErrorsByTheirKind) {
    struct Case {
        std::function<void()> raise;
        QString expected;
    };
    const Case cases[] = {
        {[] { throw RestError("duplicate key", "23505", 409); }, QStringLiteral("organization.errors.alreadySetUp")},
        {[] { throw RestError("fk", "23503", 409); }, QStringLiteral("organization.errors.storeLink")},
        {[] { throw RestError("rls", "42501", 403); }, QStringLiteral("organization.errors.notAuthorized")},
        {[] { throw RestError("network timeout socket", "PGRST301", 400); }, kGeneric},  // by kind, not text
        {[] { throw RestError("", "23505", 500); }, kServer},
        {[] { throw RestError("", "", 503); }, kServer},
        {[] { throw RestError("", "", 429); }, QStringLiteral("auth.errors.rateLimited")},
        {[] { throw BackendTransportError("Network error: Connection refused", false); }, kNetwork},
        {[] { throw BackendTransportError("Timeout: no answer from the backend within 20000 ms", true); }, kTimeout},
        {[] { throw BackendError("Malformed answer from the backend"); }, kBadAnswer},
        {[] { throw std::runtime_error("SocketException: reset"); }, kGeneric},
        {[] { throw std::runtime_error("Operation TimeOut"); }, kGeneric},
        {[] { throw std::runtime_error("users row: \"email\" is missing"); }, kGeneric},
    };
    for (const Case& c : cases) {
        try {
            c.raise();
            FAIL() << "nothing thrown";
        } catch (const std::exception& error) {
            EXPECT_EQ(OrganizationErrorMapper::map(error), c.expected) << error.what();
        }
    }
}

TEST_F(OrganizationBootstrapTest, ATimedOutRequestShowsTheTimeOutSentence) {
    remote = std::make_shared<OrganizationRemoteDatasource>([this] { return client; }, std::chrono::milliseconds(300));
    repository = std::make_shared<OrganizationRepository>(remote);
    server.setFault(BackendTestServer::Fault::slow, "/rest/v1/users");  // answers only when it stops
    EXPECT_EQ(run(), failed);
    EXPECT_EQ(lastError, kTimeout);
}

TEST(OrganizationModelsTest, RowsThatDoNotFitAreRefused) {
    const Json store{{"id", "s"},
                     {"owner_id", "u"},
                     {"name", "n"},
                     {"phone", nullptr},
                     {"currency_code", "EGP"},
                     {"timezone", "Africa/Cairo"},
                     {"is_active", true},
                     {"created_at", "2026-05-01T10:05:00.123456+00:00"},
                     {"updated_at", "2026-05-01T10:05:00+00:00"}};
    const StoreModel read = StoreModel::fromMap(store);
    EXPECT_FALSE(read.address);
    EXPECT_EQ(read.toJson()["created_at"], "2026-05-01T10:05:00.123456Z");
    EXPECT_EQ(read.toJson()["updated_at"], "2026-05-01T10:05:00.000Z");
    EXPECT_EQ(StoreModel::fromMap(read.toJson()), read);

    const std::pair<const char*, Json> broken[] = {
        {"name", nullptr},
        {"name", 3},
        {"is_active", "true"},
        {"is_active", nullptr},
        {"phone", 5},
        {"created_at", "yesterday"},
        {"updated_at", nullptr},
        {"currency_code", Json::array()},
    };
    for (const auto& [key, value] : broken) {
        Json row = store;
        row[key] = value;
        EXPECT_THROW(StoreModel::fromMap(row), std::runtime_error) << key << " = " << value.dump();
    }
    EXPECT_THROW(UserRecordModel::fromMap(Json{{"id", "u"}, {"email", "e"}}), std::runtime_error);
    EXPECT_THROW(UserRecordModel::fromMap(Json{{"id", 1}, {"email", "e"}, {"created_at", "2026-05-01T10:05:00Z"}}),
                 std::runtime_error);
}

}  // namespace
