#pragma once

#include "core/networking/backend_client.h"
#include "core/storage/preference_store.h"
#include "features/auth/data/datasources/auth_remote_datasource.h"
#include "features/auth/data/repositories/auth_repository.h"
#include "features/auth/presentation/cubit/auth_cubit.h"
#include "features/settings/data/services/settings_preferences_service.h"
#include "support/backend_test_server.h"
#include "support/test_env.h"

#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

// The real chain against the local backend server: client, data source, repository and,
// when asked for, the session holder with a preference file of its own.
class AuthFixture : public ::testing::Test {
protected:
    using Json = nlohmann::ordered_json;

    void SetUp() override {
        client = std::make_shared<BackendClient>(BackendConfig::make(server.url(), BackendTestServer::kApiKey),
                                                 dir.filePath(QStringLiteral("session.json")));
        datasource = std::make_shared<auth::AuthRemoteDatasource>([this] { return client; });
        repository = std::make_shared<auth::AuthRepository>(datasource);
        preferences = std::make_shared<SettingsPreferencesService>(store);
    }
    // The client (its network manager) goes before the server.
    void TearDown() override {
        if (cubit) cubit->close();
        cubit.reset();
        repository.reset();
        datasource.reset();
        client.reset();
    }

    // The chain again with this time-out for every account call; a holder is made anew.
    void useTimeout(std::chrono::milliseconds timeout) {
        datasource = std::make_shared<auth::AuthRemoteDatasource>([this] { return client; }, timeout);
        repository = std::make_shared<auth::AuthRepository>(datasource);
        if (cubit) {
            cubit->close();
            makeCubit();
        }
    }

    // The holder, recording the name of every state it emits.
    std::shared_ptr<auth::AuthCubit> makeCubit() {
        auto prefs = preferences;
        cubit = std::make_shared<auth::AuthCubit>(repository,
                                                  auth::AuthLocalCache{[prefs] { prefs->clearActiveOrganization(); },
                                                                       [prefs] { prefs->clearBusinessSyncState(); }});
        QObject::connect(cubit.get(), &CubitBase::stateChanged, cubit.get(),
                         [this] { states.push_back(auth::stateName(cubit->state())); });
        return cubit;
    }

    // Waits for a state of kind T.
    template <typename T>
    bool waitFor(int timeoutMs = TestEnv::kHungTestMs) {
        return TestEnv::waitUntil([&] { return cubit && auth::holds<T>(cubit->state()); }, timeoutMs);
    }

    QTemporaryDir dir;
    PreferenceStore store{dir.filePath(QStringLiteral("preferences.json"))};
    BackendTestServer server;
    std::shared_ptr<BackendClient> client;
    std::shared_ptr<auth::AuthRemoteDatasource> datasource;
    std::shared_ptr<auth::AuthRepository> repository;
    std::shared_ptr<SettingsPreferencesService> preferences;
    std::shared_ptr<auth::AuthCubit> cubit;
    std::vector<QString> states;
};
