#pragma once

#include "core/utils/api_result.h"
#include "features/organization/data/models/store_model.h"
#include "features/organization/data/models/user_record_model.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class BackendClient;

// The account's rows in the backend tables "users" and "stores". Every failure is a
// Failure carrying the mapped sentence; a row that does not fit its model is one too.
class OrganizationRemoteDatasource {
public:
    using ClientSource = std::function<std::shared_ptr<BackendClient>()>;
    static constexpr std::chrono::milliseconds kTimeout{20000};

    // The client is read afresh at every call; by default the process-wide one.
    explicit OrganizationRemoteDatasource(ClientSource client = {}, std::chrono::milliseconds timeout = kTimeout);

    // None when the account has no row.
    QCoro::Task<ApiResult<std::optional<UserRecordModel>>> getUserRecord(QString id);
    QCoro::Task<ApiResult<UserRecordModel>> createUserRecord(QString email, QString id);
    // Never fails: a failure is only logged.
    QCoro::Task<> deleteUserRecord(QString id);
    // The owner's newest store (stores without a creation time last), or none.
    QCoro::Task<ApiResult<std::optional<StoreModel>>> getStoreByOwner(QString ownerId);
    // A new active store in "EGP" and "Africa/Cairo".
    QCoro::Task<ApiResult<StoreModel>> createStore(QString name, QString ownerId);

private:
    std::shared_ptr<BackendClient> client() const;

    ClientSource client_;
    std::chrono::milliseconds timeout_;
};
