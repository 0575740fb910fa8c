#pragma once

#include "core/dependency_injection/service_locator.h"
#include "core/networking/backend_client.h"
#include "core/storage/preference_store.h"
#include "features/organization/data/datasources/organization_remote_datasource.h"
#include "features/organization/data/repositories/organization_repository.h"
#include "features/organization/presentation/cubit/organization_cubit.h"
#include "features/settings/data/datasources/settings_local_datasource.h"
#include "features/settings/data/datasources/settings_remote_datasource.h"
#include "features/settings/data/repositories/settings_repository.h"
#include "features/settings/data/services/settings_preferences_service.h"
#include "support/backend_test_server.h"
#include "support/test_database.h"
#include "support/test_env.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// The local backend with its "users" and "stores" tables, a client talking to it, a
// preference file and a database for the business settings, and the bootstrap over them.
class OrganizationFixture : public ::testing::Test {
protected:
    using Json = nlohmann::ordered_json;

    static constexpr const char* kUserId = "5b0e9c1a-7d2f-4e3b-8a6c-1f9d2e4b7c30";
    static constexpr const char* kOtherId = "9a8b7c6d-5e4f-4a3b-9c2d-1e0f9a8b7c6d";

    // Long unless a test is about the deadline, so that a busy machine never turns a late
    // answer into a failure.
    explicit OrganizationFixture(std::chrono::milliseconds timeout = std::chrono::milliseconds(TestEnv::kHungTestMs))
        : timeout_(timeout) {}

    void SetUp() override {
        client = std::make_shared<BackendClient>(BackendConfig::make(server.url(), BackendTestServer::kApiKey),
                                                 dir.filePath(QStringLiteral("session.json")));
        preferences = std::make_shared<SettingsPreferencesService>(store);
        remote = std::make_shared<OrganizationRemoteDatasource>([this] { return client; }, timeout_);
        repository = std::make_shared<OrganizationRepository>(remote);
        serviceLocator().reset();
    }

    void TearDown() override {
        serviceLocator().reset();
        settings.reset();
        repository.reset();
        remote.reset();
        client.reset();  // before the server stops
    }

    static auth::AuthUserModel account(const char* id = kUserId, const char* email = "owner@example.com") {
        auth::AuthUserModel user;
        user.id = QString::fromLatin1(id);
        user.email = QString::fromLatin1(email);
        return user;
    }

    // The business settings with their own sync, registered as start-up does.
    void registerSettings() {
        settingsLocal = std::make_shared<SettingsLocalDatasource>(database.shared());
        settings = std::make_shared<SettingsRepository>(
            settingsLocal, std::make_shared<SettingsRemoteDatasource>(client), preferences);
        serviceLocator().registerInstance<SettingsRepository>(settings);
    }
    void writeLocalSettings(const char* name, const char* currency, const char* symbol) {
        const SettingsBusinessData data{
            QString::fromUtf8(name), QString::fromLatin1(currency), QString::fromUtf8(symbol), false, 14, false};
        ASSERT_TRUE(TestEnv::wait(settingsLocal->saveSettings(data.toMap())).isSuccess());
    }
    SettingsBusinessData localSettings() {
        const auto read = TestEnv::wait(settings->getBusinessSettings());
        if (read.isFailure() || !read.data()) throw std::runtime_error("no local settings row");
        return *read.data();
    }

    Json addUserRow(const char* id = kUserId, const char* email = "owner@example.com") {
        return server.insertRow("users", Json{{"id", id}, {"email", email}});
    }
    Json addStoreRow(const char* name, const Json& createdAt, const char* owner = kUserId) {
        Json row{{"owner_id", owner},
                 {"name", name},
                 {"currency_code", "USD"},
                 {"timezone", "Europe/Paris"},
                 {"is_active", true}};
        row["created_at"] = createdAt;  // null stays null
        return server.insertRow("stores", row);
    }
    std::optional<Json> cachedOrganization() const {
        const auto text = store.getString(QStringLiteral("active_organization"));
        if (!text) return std::nullopt;
        return Json::parse(text->toStdString());
    }
    std::vector<std::string> requestLines() const {
        std::vector<std::string> lines;
        for (const auto& request : server.requests())
            if (request.path.starts_with("/rest/")) lines.push_back(request.method + " " + request.target);
        return lines;
    }

    QTemporaryDir dir;
    PreferenceStore store{dir.filePath(QStringLiteral("preferences.json"))};
    TestDatabase database;
    BackendTestServer server;
    std::shared_ptr<BackendClient> client;
    std::shared_ptr<SettingsPreferencesService> preferences;
    std::shared_ptr<OrganizationRemoteDatasource> remote;
    std::shared_ptr<OrganizationRepository> repository;
    std::shared_ptr<SettingsLocalDatasource> settingsLocal;
    std::shared_ptr<SettingsRepository> settings;

private:
    std::chrono::milliseconds timeout_;
};
