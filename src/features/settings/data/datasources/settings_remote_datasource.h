#pragma once

#include "core/utils/api_result.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

class BackendClient;

// The owner's row of the backend table "stores": its name and currency code.
class SettingsRemoteDatasource {
public:
    static constexpr std::chrono::milliseconds kTimeout{8000};

    // The client is taken once, when the data source is built.
    explicit SettingsRemoteDatasource(std::shared_ptr<BackendClient> client,
                                      std::chrono::milliseconds timeout = kTimeout);

    // The row, or none when no row has that id. Any failure (time-out included):
    // "Could not reach remote store: " and the error.
    QCoro::Task<ApiResult<std::optional<nlohmann::ordered_json>>> fetchStore(QString storeId);
    // Sets "name", "currency_code" and "updated_at" (now, UTC) and asks for the row back, so
    // that an update that matched no row is a Failure too. Any failure:
    // "Could not update remote store: " and the error.
    QCoro::Task<ApiResult<bool>> updateStore(QString storeId, QString name, QString currencyCode);

private:
    std::shared_ptr<BackendClient> client_;
    std::chrono::milliseconds timeout_;
};
