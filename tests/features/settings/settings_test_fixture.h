#pragma once

#include "core/networking/backend_client.h"
#include "core/storage/preference_store.h"
#include "core/theme/theme_preference_service.h"
#include "features/settings/data/datasource/settings_local_datasource.h"
#include "features/settings/data/datasource/settings_remote_datasource.h"
#include "features/settings/data/repository/settings_repository.h"
#include "features/settings/data/services/settings_preferences_service.h"
#include "support/backend_test_server.h"
#include "support/test_database.h"
#include "support/test_env.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// The real pieces: a database file, a preference file, the local backend server and a
// client talking to it. The owner's store row on the server is "store-1".
class SettingsFixture : public ::testing::Test {
protected:
    using Json = nlohmann::ordered_json;

    explicit SettingsFixture(std::chrono::milliseconds remoteTimeout = SettingsRemoteDatasource::kTimeout)
        : remoteTimeout_(remoteTimeout) {}

    void SetUp() override {
        client = std::make_shared<BackendClient>(BackendConfig::make(server.url(), BackendTestServer::kApiKey),
                                                 dir.filePath(QStringLiteral("session.json")));
        preferences = std::make_shared<SettingsPreferencesService>(store);
        theme = std::make_shared<ThemePreferenceService>(store);
        local = std::make_shared<SettingsLocalDatasource>(database.shared());
        remote = std::make_shared<SettingsRemoteDatasource>(client, remoteTimeout_);
        repository = std::make_shared<SettingsRepository>(local, remote, preferences);
    }

    void TearDown() override {
        repository.reset();
        remote.reset();
        client.reset();  // before the server stops
    }

    void cacheOrganization(const char* storeId = "store-1") {
        preferences->saveActiveOrganization(Json{{"id", storeId}, {"owner_id", "u1"}}, Json{{"id", "u1"}});
    }
    void addRemoteStore(const Json& name, const Json& currency, const Json& updatedAt) {
        server.insertRow("stores", Json{{"id", "store-1"},
                                        {"owner_id", "u1"},
                                        {"name", name},
                                        {"currency_code", currency},
                                        {"updated_at", updatedAt}});
    }
    Json remoteStore() const {
        for (const auto& row : server.rows("stores"))
            if (row.value("id", "") == "store-1") return row;
        return nullptr;
    }
    void writeLocalRow(const SettingsBusinessData& data) {
        ASSERT_TRUE(TestEnv::wait(local->saveSettings(data.toMap())).isSuccess());
    }
    SettingsBusinessData localRow() {
        const auto read = TestEnv::wait(repository->getBusinessSettings());
        if (read.isFailure() || !read.data()) throw std::runtime_error("no local settings row");
        return *read.data();
    }
    std::optional<bool> dirty() const { return store.getBool(QStringLiteral("settings_business_sync_dirty")); }
    std::optional<QString> localTime() const {
        return store.getString(QStringLiteral("settings_business_local_updated_at"));
    }
    void setLocalTime(const char* iso) { preferences->setBusinessLocalUpdatedAt(*UtcInstants::parse(QString::fromLatin1(iso))); }

    static SettingsBusinessData business(const char* name, const char* currency = "EGP", double rate = 14) {
        return SettingsBusinessData{QString::fromUtf8(name), QString::fromLatin1(currency), QStringLiteral("E£"), true,
                                    rate, false};
    }

    QTemporaryDir dir;
    PreferenceStore store{dir.filePath(QStringLiteral("preferences.json"))};
    TestDatabase database;
    BackendTestServer server;
    std::shared_ptr<BackendClient> client;
    std::shared_ptr<SettingsPreferencesService> preferences;
    std::shared_ptr<ThemePreferenceService> theme;
    std::shared_ptr<SettingsLocalDatasource> local;
    std::shared_ptr<SettingsRemoteDatasource> remote;
    std::shared_ptr<SettingsRepository> repository;

private:
    std::chrono::milliseconds remoteTimeout_;
};
