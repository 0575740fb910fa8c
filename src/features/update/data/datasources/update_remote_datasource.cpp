#include "features/update/data/datasources/update_remote_datasource.h"

#include "core/networking/backend_client.h"

using Json = nlohmann::ordered_json;

UpdateRemoteDatasource::UpdateRemoteDatasource(ClientSource client, std::chrono::milliseconds timeout)
    : client_(std::move(client)), timeout_(timeout) {}

std::shared_ptr<BackendClient> UpdateRemoteDatasource::_client() const {
    return client_ ? client_() : BackendClient::instance();
}

QCoro::Task<std::optional<UpdateVersionModel>> UpdateRemoteDatasource::fetchActiveVersion() {
    const auto timeout = timeout_;
    auto client = _client();
    const Json rows = co_await client->from(QStringLiteral("app_versions"))
                          .eq(QStringLiteral("platform"), QStringLiteral("windows"))
                          .eq(QStringLiteral("is_active"), QStringLiteral("true"))
                          .limit(1)
                          .timeout(timeout)
                          .get();
    if (rows.empty()) co_return std::nullopt;
    co_return UpdateVersionModel::fromMap(rows.front());
}
