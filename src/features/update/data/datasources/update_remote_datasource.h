#pragma once

#include "features/update/data/models/update_version_model.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class BackendClient;

// The one published version row for this platform on the backend.
class UpdateRemoteDatasource {
public:
    using ClientSource = std::function<std::shared_ptr<BackendClient>()>;
    // Short: the offline road waits behind this check.
    static constexpr std::chrono::milliseconds kTimeout{5000};

    // The client is read afresh at every call; by default the process-wide one.
    explicit UpdateRemoteDatasource(ClientSource client = {}, std::chrono::milliseconds timeout = kTimeout);

    // This build's platform as the backend names it: "windows", "macos" or "linux".
    static QString platformName();

    // The first active row of this platform, or none. Errors (a malformed row included) are thrown.
    QCoro::Task<std::optional<UpdateVersionModel>> fetchActiveVersion();

private:
    std::shared_ptr<BackendClient> _client() const;

    ClientSource client_;
    std::chrono::milliseconds timeout_;
};
