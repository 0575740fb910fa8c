#pragma once

#include "core/utils/api_result.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class DatabaseService;

// The single business row (id 1) of the "settings" table. Every statement runs on the
// connection the database service holds at that moment.
class SettingsLocalDatasource {
public:
    explicit SettingsLocalDatasource(std::shared_ptr<DatabaseService> database);

    // The row as a column map (typed JSON values), none while the table is empty.
    // Any failure: "Could not load settings".
    QCoro::Task<ApiResult<std::optional<nlohmann::ordered_json>>> getSettings();
    // shop: a change the till's shop takes (an event of the row goes with the write);
    // thisTill: the row a first start makes, which never leaves the till.
    enum class Sharing { shop, thisTill };
    // Replaces row 1 with "id" = 1 and the given columns (those not given take their
    // defaults). Answers the row id, or the database's error text.
    QCoro::Task<ApiResult<long long>> saveSettings(nlohmann::ordered_json columns, Sharing sharing = Sharing::shop);
    // Makes row 1 of the given columns when there is none, or fills those of its columns that
    // are still NULL; never an event. Answers whether the row was made.
    QCoro::Task<ApiResult<bool>> seedSettings(nlohmann::ordered_json columns);

private:
    std::shared_ptr<DatabaseService> database_;
};
