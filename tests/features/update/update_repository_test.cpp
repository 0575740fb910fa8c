#include "update_test_fixture.h"

#include "features/update/data/models/update_version_model.h"

namespace {

using Json = nlohmann::ordered_json;

class UpdateRepositoryTest : public UpdateFixture {
protected:
    UpdateDecision check() {
        const auto result = TestEnv::wait(repository->checkForUpdate());
        if (result.isFailure()) throw std::runtime_error(result.error().message.toStdString());
        return result.data();
    }
};

struct DecisionCase {
    const char* installed;
    const char* minimum;
    const char* latest;
    UpdateDecisionType expected;
};

TEST(UpdateDecisionTest, ComparesInstalledWithMinimumThenLatest) {
    using T = UpdateDecisionType;
    const DecisionCase cases[] = {
        {"1.2.0", "1.3.0", "1.4.0", T::forceRequired},
        {"1.2.0", "1.0.0", "1.2.1", T::optionalUpdate},
        {"1.2.0", "1.0.0", "1.2.0", T::upToDate},
        {"1.2.0+7", "1.0.0", "1.2.0", T::upToDate},
        {"1.0.0", "1.0.0+7", "1.0.0+7", T::upToDate},
        {"1.2.0-beta", "1.0.0", "1.2.0", T::upToDate},
        {"1.9.0", "1.0.0", "1.10.0", T::optionalUpdate},  // numbers, not texts
        {"2.0.0", "1.0.0", "1.5.0", T::upToDate},         // newer than published
        {"1.0.0", "", "2.0.0", T::upToDate},              // no minimum: never offered
        {"1.0.0", "1.0.0", "", T::upToDate},
        {"1.0.0", "1.0.0", "two", T::upToDate},
        {"abc", "2.0.0", "3.0.0", T::upToDate},  // an unreadable installed version never blocks
        {"1", "1.0.1", "1.0.1", T::forceRequired},
        {"1.0.0.9", "1.0.0", "1.0.0", T::upToDate},  // a fourth part is not read
    };
    for (const DecisionCase& c : cases) {
        SCOPED_TRACE(std::string(c.installed) + " / " + c.minimum + " / " + c.latest);
        const UpdateVersionModel row{QString::fromLatin1(c.latest), QString::fromLatin1(c.minimum), std::nullopt,
                                     std::nullopt};
        const UpdateDecision decision = UpdateRepository::_buildDecision(QString::fromLatin1(c.installed), row);
        EXPECT_EQ(decision.type, c.expected);
        EXPECT_EQ(decision.installedVersion, QString::fromLatin1(c.installed));
        EXPECT_EQ(decision.remote, row);
    }
    const UpdateDecision none = UpdateRepository::_buildDecision(QStringLiteral("1.0.0"), std::nullopt);
    EXPECT_EQ(none.type, UpdateDecisionType::upToDate);
    EXPECT_FALSE(none.remote);
    EXPECT_EQ(UpdateDecisionTypes::toString(UpdateDecisionType::optionalUpdate),
              QStringLiteral("UpdateDecisionType.optionalUpdate"));
}

TEST(UpdateVersionModelTest, ReadsRowsAndRefusesWrongKinds) {
    const auto model = UpdateVersionModel::fromMap(Json{{"platform", "windows"},
                                                        {"latest_version", "1.4.0"},
                                                        {"minimum_version", nullptr},
                                                        {"force_update", true},
                                                        {"download_url", "https://example.com/a.exe"},
                                                        {"is_active", nullptr}});
    EXPECT_EQ(model.latestVersion, QStringLiteral("1.4.0"));
    EXPECT_EQ(model.minimumVersion, QString());
    EXPECT_EQ(model.downloadUrl, QStringLiteral("https://example.com/a.exe"));
    EXPECT_FALSE(model.releaseNotes);

    const Json broken[] = {
        Json{{"latest_version", 2}},
        Json{{"minimum_version", true}},
        Json{{"download_url", Json::array()}},
        Json{{"release_notes", 1.5}},
        Json{{"platform", 7}},
        Json{{"force_update", "yes"}},
        Json{{"is_active", 1}},
        Json::array(),
    };
    for (const Json& row : broken) {
        SCOPED_TRACE(row.dump());
        EXPECT_THROW(UpdateVersionModel::fromMap(row), std::runtime_error);
    }
}

TEST_F(UpdateRepositoryTest, AsksForTheActiveRowOfThisPlatformOnceAndKeepsIt) {
    const std::string platform = UpdateRemoteDatasource::platformName().toStdString();
#if defined(Q_OS_WIN)
    EXPECT_EQ(platform, "windows");
#elif defined(Q_OS_MACOS)
    EXPECT_EQ(platform, "macos");
#else
    EXPECT_EQ(platform, "linux");
#endif
    // Rows of the other platforms, and an inactive one of this platform, would each decide otherwise.
    for (const char* other : {"windows", "macos", "linux"})
        if (other != platform) publish("5.0.0", "5.0.0", nullptr, nullptr, other);
    publish("1.0.0", "9.0.0", nullptr, nullptr, platform, false);
    publish("1.0.0", "1.2.0", "https://example.com/setup.exe", "Faster search");

    const UpdateDecision first = check();
    EXPECT_EQ(first.type, UpdateDecisionType::optionalUpdate);
    ASSERT_TRUE(first.remote);
    EXPECT_EQ(first.remote->latestVersion, QStringLiteral("1.2.0"));
    EXPECT_EQ(first.remote->releaseNotes, QStringLiteral("Faster search"));
    const auto asked = server.requestsTo("GET", "/rest/v1/app_versions");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].target,
              "/rest/v1/app_versions?select=%2A&platform=eq." + platform + "&is_active=eq.true&limit=1");

    // Later checks of the process (a second gate) decide on the kept row.
    server.clearTable("app_versions");
    installed = QStringLiteral("1.2.0");
    EXPECT_EQ(check().type, UpdateDecisionType::upToDate);
    installed = QStringLiteral("0.9.0");
    EXPECT_EQ(check().type, UpdateDecisionType::forceRequired);
    EXPECT_EQ(versionRequests(), 1u);
    EXPECT_TRUE(
        TestEnv::readDebugLog().contains(QStringLiteral("[UpdateRepository] using cached remote from this session")));
}

TEST_F(UpdateRepositoryTest, NoRowIsKeptToo) {
    EXPECT_EQ(check().type, UpdateDecisionType::upToDate);
    publish("9.0.0", "9.0.0");
    EXPECT_EQ(check().type, UpdateDecisionType::upToDate);
    EXPECT_EQ(versionRequests(), 1u);
    EXPECT_TRUE(
        TestEnv::readDebugLog().contains(QStringLiteral("[UpdateRepository] fetched remote = NULL (no matching row)")));
}

TEST_F(UpdateRepositoryTest, AFailedFetchDecidesUpToDateAndIsNotAskedAgainInTheProcess) {
    publish("9.0.0", "9.0.0");
    size_t asked = 0;
    for (const auto fault :
         {BackendTestServer::Fault::serverError, BackendTestServer::Fault::malformed, BackendTestServer::Fault::slow}) {
        SCOPED_TRACE(static_cast<int>(fault));
        // Each fault in a process of its own (a fresh repository). The slow answer never comes
        // while the test runs, so that check gives up first; the others keep the long deadline,
        // so that a busy machine never turns them into a timeout.
        useTimeout(std::chrono::milliseconds(fault == BackendTestServer::Fault::slow ? 200 : TestEnv::kHungTestMs));
        server.setFault(fault, "/rest/v1/app_versions");
        const UpdateDecision decision = check();
        EXPECT_EQ(decision.type, UpdateDecisionType::upToDate);
        EXPECT_FALSE(decision.remote);
        EXPECT_EQ(versionRequests(), ++asked);

        // The backend answers again; the same process still decides on the failed check.
        server.setFault(BackendTestServer::Fault::none, "/rest/v1/app_versions");
        EXPECT_EQ(check().type, UpdateDecisionType::upToDate);
        EXPECT_EQ(versionRequests(), asked);
    }
    // The next start asks again.
    useTimeout(std::chrono::milliseconds(TestEnv::kHungTestMs));
    EXPECT_EQ(check().type, UpdateDecisionType::forceRequired);
    EXPECT_EQ(versionRequests(), 4u);
    EXPECT_TRUE(TestEnv::readDebugLog().contains(QStringLiteral("[UpdateRepository] FAILED to fetch from Supabase: ")));
}

TEST_F(UpdateRepositoryTest, AnUnreadableInstalledVersionFailsWithoutAsking) {
    installed.reset();
    const auto result = TestEnv::wait(repository->checkForUpdate());
    ASSERT_TRUE(result.isFailure());
    EXPECT_EQ(result.error().message, QStringLiteral("Unable to read the installed app version."));
    EXPECT_EQ(result.error().code, AppErrorCode::unknown);
    EXPECT_FALSE(result.error().retryable);
    EXPECT_EQ(versionRequests(), 0u);
}

TEST_F(UpdateRepositoryTest, CubitTurnsDecisionsIntoStates) {
    publish("1.3.0", "1.4.0", "https://example.com/setup.exe", "Notes");
    installed = QStringLiteral("1.2.0");
    UpdateCubit cubit(repository);
    std::vector<QString> seen;
    QObject::connect(&cubit, &CubitBase::stateChanged, &cubit,
                     [&] { seen.push_back(UpdateStates::name(cubit.state())); });
    EXPECT_TRUE(std::holds_alternative<UpdateInitial>(cubit.state()));
    TestEnv::wait(cubit.checkForUpdate());
    EXPECT_EQ(seen, (std::vector<QString>{"UpdateChecking", "UpdateForceRequired"}));
    const auto& blocked = std::get<UpdateForceRequired>(cubit.state());
    EXPECT_EQ(blocked.installedVersion, QStringLiteral("1.2.0"));
    EXPECT_EQ(blocked.minimumVersion, QStringLiteral("1.3.0"));
    EXPECT_EQ(blocked.releaseNotes, QStringLiteral("Notes"));
    EXPECT_EQ(blocked.downloadUrl, QStringLiteral("https://example.com/setup.exe"));

    installed = QStringLiteral("1.3.5");
    UpdateCubit second(repository);
    TestEnv::wait(second.checkForUpdate());
    const auto& offer = std::get<UpdateOptionalAvailable>(second.state());
    EXPECT_EQ(offer.latestVersion, QStringLiteral("1.4.0"));
    EXPECT_EQ(offer.installedVersion, QStringLiteral("1.3.5"));

    installed.reset();
    UpdateCubit third(repository);
    TestEnv::wait(third.checkForUpdate());
    EXPECT_TRUE(std::holds_alternative<UpdateCheckFailed>(third.state()));

    const QString log = TestEnv::readDebugLog();
    EXPECT_TRUE(log.contains(QStringLiteral("[UpdateCubit] constructed")));
    EXPECT_TRUE(log.contains(
        QStringLiteral("[UpdateCubit] emitting UpdateForceRequired (decision=UpdateDecisionType.forceRequired)")));
    EXPECT_TRUE(log.contains(
        QStringLiteral("[UpdateCubit] emitting UpdateCheckFailed: Unable to read the installed app version.")));
}

TEST_F(UpdateRepositoryTest, AClosedCubitEmitsNothingAfterTheCheck) {
    server.setSlowDelay(std::chrono::milliseconds(300));
    server.setFault(BackendTestServer::Fault::slow, "/rest/v1/app_versions");
    publish("9.0.0", "9.0.0");
    auto cubit = std::make_unique<UpdateCubit>(repository);
    int emitted = 0;
    QObject::connect(cubit.get(), &CubitBase::stateChanged, cubit.get(), [&] { ++emitted; });
    auto task = cubit->checkForUpdate();
    EXPECT_EQ(emitted, 1);
    cubit->close();
    TestEnv::wait(std::move(task));
    EXPECT_EQ(emitted, 1);
    EXPECT_TRUE(std::holds_alternative<UpdateChecking>(cubit->state()));
}

}  // namespace
