#pragma once

#include "core/utils/api_result.h"
#include "features/update/data/models/update_decision.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class UpdateRemoteDatasource;

// Decides whether the installed version may run. The published row is asked for once per
// process: what that one fetch answered (no row included) is kept for every later check, and
// a fetch that failed is not tried again, so a later gate never waits on the network again.
class UpdateRepository {
public:
    // The installed version text; throws when it cannot be read.
    using InstalledVersionSource = std::function<QString()>;

    explicit UpdateRepository(std::shared_ptr<UpdateRemoteDatasource> datasource,
                              InstalledVersionSource installedVersion = {});

    // Never a Failure for the backend: a failed fetch decides as if nothing was published.
    // Failure only when the installed version cannot be read.
    QCoro::Task<ApiResult<UpdateDecision>> checkForUpdate();

    static UpdateDecision _buildDecision(const QString& installed, const std::optional<UpdateVersionModel>& row);

    // The application's version as set at start-up; throws std::runtime_error when unset.
    static QString applicationVersion();

private:
    std::shared_ptr<UpdateRemoteDatasource> datasource_;
    InstalledVersionSource installedVersion_;
    std::optional<UpdateVersionModel> lastKnown_;
    bool fetched_ = false;
};
