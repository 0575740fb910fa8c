#pragma once

#include "core/networking/backend_client.h"
#include "core/storage/preference_store.h"
#include "core/storage/theme_preference_service.h"
#include "features/settings/data/datasources/settings_local_datasource.h"
#include "features/settings/data/datasources/settings_remote_datasource.h"
#include "features/settings/data/repositories/settings_repository.h"
#include "features/settings/data/services/settings_preferences_service.h"
#include "support/backend_test_server.h"
#include "support/test_database.h"
#include "support/test_env.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// The real pieces: a database file, a preference file, the local backend server and a
// client talking to it. The owner's store row on the server is kStoreId.
class SettingsFixture : public ::testing::Test {
protected:
    using Json = nlohmann::ordered_json;

    // The backend's ids are uuids, as on the hosted service.
    static constexpr const char* kStoreId = "3f1c9a52-8d4e-4b7a-9c61-5e2f0a7b8d94";
    static constexpr const char* kOwnerId = "a7e4b2c9-1f3d-4e8a-b6c5-0d9f8e7a6b51";
    static constexpr const char* kUnknownStoreId = "c0ffee00-0000-4000-8000-000000000001";

    void SetUp() override {
        client = std::make_shared<BackendClient>(BackendConfig::make(server.url(), BackendTestServer::kApiKey),
                                                 dir.filePath(QStringLiteral("session.json")));
        preferences = std::make_shared<SettingsPreferencesService>(store);
        theme = std::make_shared<ThemePreferenceService>(store);
        local = std::make_shared<SettingsLocalDatasource>(database.shared());
        useRemoteTimeout(std::chrono::milliseconds(TestEnv::kHungTestMs));
    }

    // The remote calls' deadline; long unless a test is about it, so that a busy machine
    // never turns a late answer into a failure.
    void useRemoteTimeout(std::chrono::milliseconds timeout) {
        remote = std::make_shared<SettingsRemoteDatasource>(client, timeout);
        repository = std::make_shared<SettingsRepository>(local, remote, preferences);
    }

    void TearDown() override {
        repository.reset();
        remote.reset();
        client.reset();  // before the server stops
    }

    void cacheOrganization(const char* storeId = kStoreId) {
        preferences->saveActiveOrganization(Json{{"id", storeId}, {"owner_id", kOwnerId}}, Json{{"id", kOwnerId}});
    }
    void addRemoteStore(const Json& name, const Json& currency, const Json& updatedAt) {
        server.insertRow("stores", Json{{"id", kStoreId},
                                        {"owner_id", kOwnerId},
                                        {"name", name},
                                        {"currency_code", currency},
                                        {"updated_at", updatedAt}});
    }
    Json remoteStore() const {
        for (const auto& row : server.rows("stores"))
            if (row.value("id", "") == kStoreId) return row;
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
    void setLocalTime(const char* iso) {
        preferences->setBusinessLocalUpdatedAt(*UtcInstants::parse(QString::fromLatin1(iso)));
    }

    static SettingsBusinessData business(const char* name, const char* currency = "EGP", double rate = 14) {
        return SettingsBusinessData{
            QString::fromUtf8(name), QString::fromLatin1(currency), QStringLiteral("E£"), true, rate, false};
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
};
