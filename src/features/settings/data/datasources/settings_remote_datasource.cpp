#include "features/settings/data/datasources/settings_remote_datasource.h"

#include "core/networking/backend_client.h"
#include "features/settings/data/models/utc_instant.h"

using Json = nlohmann::ordered_json;

SettingsRemoteDatasource::SettingsRemoteDatasource(std::shared_ptr<BackendClient> client,
                                                   std::chrono::milliseconds timeout)
    : client_(std::move(client)), timeout_(timeout) {}

QCoro::Task<ApiResult<std::optional<Json>>> SettingsRemoteDatasource::fetchStore(QString storeId) {
    auto client = client_;
    const auto timeout = timeout_;
    try {
        std::optional<Json> row = co_await client->from(QStringLiteral("stores"))
                                      .eq(QStringLiteral("id"), storeId)
                                      .timeout(timeout)
                                      .maybeSingle();
        co_return Success<std::optional<Json>>{std::move(row)};
    } catch (const std::exception& error) {
        co_return ApiResult<std::optional<Json>>::failure(QStringLiteral("Could not reach remote store: ") +
                                                          QString::fromUtf8(error.what()));
    }
}

QCoro::Task<ApiResult<bool>> SettingsRemoteDatasource::updateStore(QString storeId, QString name,
                                                                   QString currencyCode) {
    auto client = client_;
    const auto timeout = timeout_;
    try {
        Json values{{"name", name.toStdString()},
                    {"currency_code", currencyCode.toStdString()},
                    {"updated_at", UtcInstants::format(UtcInstants::now()).toStdString()}};
        const Json changed = co_await client->from(QStringLiteral("stores"))
                                 .eq(QStringLiteral("id"), storeId)
                                 .timeout(timeout)
                                 .update(std::move(values));
        if (changed.empty())
            co_return ApiResult<bool>::failure(
                QStringLiteral("Could not update remote store: no store row has the id ") + storeId);
        co_return Success<bool>{true};
    } catch (const std::exception& error) {
        co_return ApiResult<bool>::failure(QStringLiteral("Could not update remote store: ") +
                                           QString::fromUtf8(error.what()));
    }
}
