#pragma once

#include "core/networking/backend_client.h"
#include "features/update/data/datasources/update_remote_datasource.h"
#include "features/update/data/repositories/update_repository.h"
#include "features/update/presentation/cubit/update_cubit.h"
#include "support/backend_test_server.h"
#include "support/test_env.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

// The local backend with its "app_versions" table, a client talking to it, and the
// update check's data source and repository over them. The installed version is a field.
class UpdateFixture : public ::testing::Test {
protected:
    using Json = nlohmann::ordered_json;

    void SetUp() override {
        client = std::make_shared<BackendClient>(BackendConfig::make(server.url(), BackendTestServer::kApiKey),
                                                 dir.filePath(QStringLiteral("session.json")));
        useTimeout(std::chrono::milliseconds(TestEnv::kHungTestMs));
    }

    // The check's network deadline; long unless a test is about it, so that a busy
    // machine never turns a late answer into a failed check.
    void useTimeout(std::chrono::milliseconds timeout) {
        datasource = std::make_shared<UpdateRemoteDatasource>([this] { return client; }, timeout);
        repository = std::make_shared<UpdateRepository>(datasource, [this] {
            if (!installed) throw std::runtime_error("no package information");
            return *installed;
        });
    }

    void TearDown() override {
        repository.reset();
        datasource.reset();
        client.reset();  // before the server stops
    }

    // An active row of this build's platform unless named; null stays null.
    void publish(const Json& minimum, const Json& latest, const Json& url = nullptr, const Json& notes = nullptr,
                 const std::string& platform = UpdateRemoteDatasource::platformName().toStdString(),
                 bool active = true) {
        server.insertRow("app_versions", Json{{"platform", platform},
                                              {"latest_version", latest},
                                              {"minimum_version", minimum},
                                              {"force_update", false},
                                              {"download_url", url},
                                              {"release_notes", notes},
                                              {"is_active", active}});
    }
    size_t versionRequests() const { return server.requestsTo("GET", "/rest/v1/app_versions").size(); }

    std::optional<QString> installed = QStringLiteral("1.0.0");
    QTemporaryDir dir;
    BackendTestServer server;
    std::shared_ptr<BackendClient> client;
    std::shared_ptr<UpdateRemoteDatasource> datasource;
    std::shared_ptr<UpdateRepository> repository;
};
