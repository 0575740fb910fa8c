/*
 * Exercises the settings repository against a local database, a preference store and a test
 * backend server, mainly how the local row and the backend's store row are reconciled. A local
 * save writes the row, records a dirty marker and a local time, and then pushes name and currency
 * if an organization is cached. A sync fetches the backend row and either takes it over,
 * announcing the result through a signal, or pushes the local values. The marker is cleared once
 * both sides agree and must survive every failed push, since it is what records that changes are
 * still unsent.
 */
#include "settings_test_fixture.h"

namespace {

using Json = nlohmann::ordered_json;

class SettingsRepositoryTest : public SettingsFixture {
protected:
    // Collects what remoteUpdates emits, in order; a sync that takes nothing from the backend must
    // leave it empty.
    std::vector<SettingsBusinessData> published;
    // The base set-up comes first, before the repository is used. The repository is also the
    // context object, so the connection ends with it.
    void SetUp() override {
        SettingsFixture::SetUp();
        QObject::connect(repository.get(), &SettingsRepository::remoteUpdates, repository.get(),
                         [this](const SettingsBusinessData& data) { published.push_back(data); });
    }
    // Waits for the background work to finish, so the checks that follow see its final state.
    void sync(bool force = false) { TestEnv::wait(repository->syncInBackground(force)); }
    // Counts requests that reached the server, whether or not they matched a row there.
    size_t patches() const { return server.requestsTo("PATCH", "/rest/v1/stores").size(); }
};

TEST_F(SettingsRepositoryTest, FirstStartSeedsRowOneAndMarksItChanged) {
    const auto seeded = TestEnv::wait(repository->getOrSeedBusinessSettings(business("Ann")));
    ASSERT_TRUE(seeded.isSuccess());
    EXPECT_EQ(seeded.data(), business("Ann"));
    // Joining the columns into one text checks the stored row itself, independent of the
    // repository's own reader.
    EXPECT_EQ(
        database.scalar("SELECT id || '|' || store_name || '|' || currency_symbol || '|' || tax_enabled FROM settings"),
        "1|Ann|E£|1");
    EXPECT_EQ(dirty(), true);
    EXPECT_TRUE(localTime());
    EXPECT_EQ(patches(), 0u);  // no cached organisation: nothing to push to

    // A second start reads the row and seeds nothing.
    const auto again = TestEnv::wait(repository->getOrSeedBusinessSettings(business("Other")));
    // The stored name wins over the "Other" passed in.
    EXPECT_EQ(again.data().storeName, QStringLiteral("Ann"));
}

TEST_F(SettingsRepositoryTest, LocalWritesKeepTheDatabaseRules) {
    // A tax of -1 breaks a CHECK constraint. The failure passes on the database's message, and
    // neither the row nor the dirty marker is written.
    const auto refused = TestEnv::wait(repository->saveBusinessSettings(business("Ann", "EGP", -1)));
    ASSERT_TRUE(refused.isFailure());
    EXPECT_TRUE(refused.error().message.contains(QStringLiteral("CHECK"))) << refused.error().message.toStdString();
    EXPECT_FALSE(dirty());
    EXPECT_EQ(database.count("settings"), 0);

    // Goes directly to the database to put text into a numeric column, which the typed save could
    // not do. Reading it back fails with a fixed message instead of yielding a default.
    database.exec("INSERT INTO settings (id, store_name, tax_enabled) VALUES (1, 'x', 1)");
    database.exec("UPDATE settings SET tax_percentage = 'much'");
    const auto unreadable = TestEnv::wait(repository->getBusinessSettings());
    ASSERT_TRUE(unreadable.isFailure());
    EXPECT_EQ(unreadable.error().message, QStringLiteral("Could not load settings"));
}

TEST_F(SettingsRepositoryTest, ASavePushesNameAndCurrencyAndClearsTheMarker) {
    cacheOrganization();
    addRemoteStore("Old", "EGP", "2026-01-05T10:00:00+00:00");
    ASSERT_TRUE(TestEnv::wait(repository->saveBusinessSettings(business("New", "USD"))).isSuccess());
    // The save can complete before its push does, so the test polls until the marker turns false.
    ASSERT_TRUE(TestEnv::waitUntil([&] { return dirty() == false; }));
    EXPECT_EQ(remoteStore().value("name", ""), "New");
    EXPECT_EQ(remoteStore().value("currency_code", ""), "USD");
    // The row was added with a +00:00 time, so a Z at the end shows that the push wrote a new one.
    EXPECT_TRUE(remoteStore().value("updated_at", "").ends_with("Z"));
}

TEST_F(SettingsRepositoryTest, APushThatMatchesNoRowIsNotCountedAsDone) {
    cacheOrganization(kUnknownStoreId);
    ASSERT_TRUE(TestEnv::wait(repository->saveBusinessSettings(business("New"))).isSuccess());
    // The marker cannot serve as the signal here because it must stay set, so the test waits for
    // the request itself.
    ASSERT_TRUE(TestEnv::waitUntil([&] { return patches() == 1; }));
    // The save reported success because its local write worked. Calling the remote directly
    // reveals the error that the background push kept to itself.
    const auto pushed = TestEnv::wait(remote->updateStore(QString::fromLatin1(kUnknownStoreId), "New", "EGP"));
    ASSERT_TRUE(pushed.isFailure());
    EXPECT_TRUE(pushed.error().message.startsWith(QStringLiteral("Could not update remote store: ")));
    EXPECT_EQ(dirty(), true);
}

// One sync scenario: the backend row, the local time and the force flag going in, then the
// expected state of both sides. The backend values are Json so that a case can supply null.
struct SyncCase {
    const char* name;
    Json remoteName;
    Json remoteCurrency;
    Json remoteUpdatedAt;
    const char* localUpdatedAt;  // nullptr: none stored
    bool force;
    // expected
    const char* localNameAfter;
    // A nullptr here means the backend name is expected to be null still.
    const char* remoteNameAfter;
    bool published;
    std::optional<bool> dirtyAfter;
    const char* localTimeAfter;  // nullptr: unchanged
};

TEST_F(SettingsRepositoryTest, SyncDecidesByTheNewerSide) {
    // The backend wins when it is strictly newer, when the sync is forced or when either time is
    // missing; a tie goes to the local side. In the microsecond case, 10:00:00.000001 beats
    // 10:00:00.000, and the local time becomes the backend's; cut to milliseconds it would be a
    // tie and the local name would be pushed. Without a backend name nothing is decided and the
    // marker stays.
    const SyncCase cases[] = {
        {"backend newer wins", "Remote", "EGP", "2026-01-05T10:05:00+00:00", "2026-01-05T10:00:00.000Z", false,
         "Remote", "Remote", true, false, "2026-01-05T10:05:00.000Z"},
        {"local newer is pushed", "Remote", "EGP", "2026-01-05T09:55:00+00:00", "2026-01-05T10:00:00.000Z", false,
         "Local", "Local", false, false, nullptr},
        {"equal times: local wins", "Remote", "EGP", "2026-01-05T10:00:00+00:00", "2026-01-05T10:00:00.000Z", false,
         "Local", "Local", false, false, nullptr},
        {"microseconds later: backend wins", "Remote", "EGP", "2026-01-05T10:00:00.000001+00:00",
         "2026-01-05T10:00:00.000Z", false, "Remote", "Remote", true, false, "2026-01-05T10:00:00.000001Z"},
        {"forced: backend wins", "Remote", "USD", "2026-01-05T09:55:00+00:00", "2026-01-05T10:00:00.000Z", true,
         "Remote", "Remote", true, false, "2026-01-05T09:55:00.000Z"},
        {"no local time: backend wins", "Remote", "EGP", "2026-01-05T09:55:00+00:00", nullptr, false, "Remote",
         "Remote", true, false, "2026-01-05T09:55:00.000Z"},
        {"no backend time: backend wins", "Remote", "EGP", nullptr, "2026-01-05T10:00:00.000Z", false, "Remote",
         "Remote", true, false, nullptr},
        {"backend name missing: nothing changes", nullptr, "EGP", "2026-01-05T10:05:00+00:00",
         "2026-01-05T10:00:00.000Z", false, "Local", nullptr, false, true, nullptr},
        {"same name and currency: marker cleared", "Local", "EGP", "2026-01-05T10:05:00+00:00",
         "2026-01-05T10:00:00.000Z", false, "Local", "Local", false, false, nullptr},
    };
    for (const SyncCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from scratch. Clearing the preferences also drops the cached
        // organization, so it has to come before the organization is cached again.
        server.clearTable("stores");
        server.clearRequests();
        published.clear();
        store.clear();
        cacheOrganization();
        writeLocalRow(business("Local", "EGP", 5));
        preferences->setBusinessSyncDirty(true);
        if (c.localUpdatedAt) setLocalTime(c.localUpdatedAt);
        // Taken after the optional local time is set and before the sync, as the reference for
        // cases that expect no change.
        const std::optional<QString> timeBefore = localTime();
        addRemoteStore(c.remoteName, c.remoteCurrency, c.remoteUpdatedAt);

        sync(c.force);

        const SettingsBusinessData after = localRow();
        EXPECT_EQ(after.storeName.toStdString(), c.localNameAfter);
        EXPECT_EQ(after.taxPercentage, 5);  // only name and currency ever travel
        // Stays the same even in the forced case, where the backend's currency is USD.
        EXPECT_EQ(after.currencySymbol, QStringLiteral("E£"));
        EXPECT_EQ(remoteStore().value("name", Json()), c.remoteNameAfter ? Json(c.remoteNameAfter) : Json());
        EXPECT_EQ(published.size(), c.published ? 1u : 0u);
        // Listeners must receive the complete merged row as stored locally, not just the two
        // fields that came from the backend.
        if (c.published) {
            EXPECT_EQ(published.front(), after);
        }
        EXPECT_EQ(dirty(), c.dirtyAfter);
        EXPECT_EQ(localTime(), c.localTimeAfter ? std::optional(QString::fromLatin1(c.localTimeAfter)) : timeBefore);
    }
    // The fetch has to filter by the cached store's id, using the eq. operator prefix in the
    // query.
    EXPECT_EQ(server.requestsTo("GET", "/rest/v1/stores").back().params.find("id")->second,
              std::string("eq.") + kStoreId);
}

TEST_F(SettingsRepositoryTest, NothingHappensWithoutAnOrganizationOrALocalRow) {
    addRemoteStore("Remote", "EGP", "2026-01-05T10:05:00+00:00");
    writeLocalRow(business("Local"));
    // Both rows exist and differ, so the missing organization alone is what stops the request.
    sync();
    EXPECT_TRUE(server.requests().empty());

    database.exec("DELETE FROM settings");
    cacheOrganization();
    // Even a forced sync stops before contacting the server when there is no local row to merge
    // into.
    sync(true);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(published.empty());
}

TEST_F(SettingsRepositoryTest, ABackendWithoutTheRowGetsTheLocalValues) {
    cacheOrganization(kUnknownStoreId);
    writeLocalRow(business("Local"));
    preferences->setBusinessSyncDirty(true);
    sync();
    // The fetch finds no row, so the sync falls back to one push of the local values.
    EXPECT_EQ(server.requestsTo("PATCH", "/rest/v1/stores").size(), 1u);
    EXPECT_EQ(dirty(), true);  // the update reached no row
}

TEST_F(SettingsRepositoryTest, ServerFailuresAndGarbageAreSwallowed) {
    cacheOrganization();
    addRemoteStore("Remote", "EGP", "2026-01-05T10:05:00+00:00");
    // Covers an error status and an unreadable body. The sync is forced, so the backend's name
    // would win if its answer were usable.
    for (auto fault : {BackendTestServer::Fault::serverError, BackendTestServer::Fault::malformed}) {
        server.setFault(fault, "/rest/v1/stores");
        writeLocalRow(business("Local"));
        preferences->setBusinessSyncDirty(true);
        sync(true);
        EXPECT_EQ(localRow().storeName, QStringLiteral("Local"));
        EXPECT_EQ(dirty(), true);
        EXPECT_TRUE(published.empty());

        // The same fault does surface as a failure when the datasource is called directly; it is
        // the sync that absorbs it.
        const auto fetched = TestEnv::wait(remote->fetchStore(QString::fromLatin1(kStoreId)));
        ASSERT_TRUE(fetched.isFailure());
        EXPECT_TRUE(fetched.error().message.startsWith(QStringLiteral("Could not reach remote store: ")));
    }
}

TEST_F(SettingsRepositoryTest, AnUnansweredBackendIsGivenUpAtTheDeadline) {
    // Pins the normal deadline as a constant, since the test itself runs with a much shorter one.
    EXPECT_EQ(SettingsRemoteDatasource::kTimeout, std::chrono::milliseconds(8000));
    cacheOrganization();
    addRemoteStore("Remote", "EGP", "2026-01-05T10:05:00+00:00");
    writeLocalRow(business("Local"));
    server.setFault(BackendTestServer::Fault::slow, "/rest/v1/stores");  // answers only when it stops

    // With 250 ms the deadline passes quickly, so the test need not wait the full eight seconds.
    useRemoteTimeout(std::chrono::milliseconds(250));
    const auto fetched = TestEnv::wait(remote->fetchStore(QString::fromLatin1(kStoreId)));
    ASSERT_TRUE(fetched.isFailure());
    EXPECT_TRUE(fetched.error().message.startsWith(QStringLiteral("Could not reach remote store: Timeout")))
        << fetched.error().message.toStdString();
    EXPECT_EQ(localRow().storeName, QStringLiteral("Local"));
}

// The hosted service refuses an id that is no uuid and columns it does not have; the
// sync's own columns pass the table's schema in every test above.
TEST_F(SettingsRepositoryTest, AMalformedStoreIdFailsClearlyAndChangesNothing) {
    // The id is cached as it stands, so the refusal comes from the server and not from a check on
    // the way.
    cacheOrganization("store-1");
    addRemoteStore("Remote", "USD", "2026-01-05T10:05:00+00:00");
    writeLocalRow(business("Local"));
    preferences->setBusinessSyncDirty(true);
    sync(true);
    EXPECT_EQ(localRow().storeName, QStringLiteral("Local"));
    EXPECT_EQ(dirty(), true);
    EXPECT_TRUE(published.empty());
    EXPECT_EQ(remoteStore().value("name", ""), "Remote");

    // The message joins a prefix naming the failed operation with the server's own text, so fetch
    // and update can be told apart.
    const auto fetched = TestEnv::wait(remote->fetchStore(QStringLiteral("store-1")));
    ASSERT_TRUE(fetched.isFailure());
    EXPECT_TRUE(fetched.error().message.startsWith(
        QStringLiteral("Could not reach remote store: invalid input syntax for type uuid: \"store-1\"")))
        << fetched.error().message.toStdString();
    const auto pushed = TestEnv::wait(remote->updateStore(QStringLiteral("store-1"), "New", "EGP"));
    ASSERT_TRUE(pushed.isFailure());
    EXPECT_TRUE(
        pushed.error().message.startsWith(QStringLiteral("Could not update remote store: invalid input syntax")))
        << pushed.error().message.toStdString();
}

}  // namespace
