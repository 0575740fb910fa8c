#include "features/update/data/datasources/update_remote_datasource.h"

#include "core/networking/backend_client.h"

#include <QtGlobal>

using Json = nlohmann::ordered_json;

UpdateRemoteDatasource::UpdateRemoteDatasource(ClientSource client, std::chrono::milliseconds timeout)
    : client_(std::move(client)), timeout_(timeout) {}

QString UpdateRemoteDatasource::platformName() {
    // The names the backend's "app_versions" rows use.
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#else
    return QStringLiteral("linux");
#endif
}

std::shared_ptr<BackendClient> UpdateRemoteDatasource::_client() const {
    return client_ ? client_() : BackendClient::instance();
}

QCoro::Task<std::optional<UpdateVersionModel>> UpdateRemoteDatasource::fetchActiveVersion() {
    const auto timeout = timeout_;
    auto client = _client();
    const Json rows = co_await client->from(QStringLiteral("app_versions"))
                          .eq(QStringLiteral("platform"), platformName())
                          .eq(QStringLiteral("is_active"), QStringLiteral("true"))
                          .limit(1)
                          .timeout(timeout)
                          .get();
    if (rows.empty()) co_return std::nullopt;
    co_return UpdateVersionModel::fromMap(rows.front());
}
