#include "features/organization/data/repositories/organization_repository.h"

#include "core/logger/debug_logger.h"
#include "features/organization/data/datasources/organization_remote_datasource.h"

#include <QCoro/QCoroSignal>

OrganizationRepository::OrganizationRepository(std::shared_ptr<OrganizationRemoteDatasource> remote)
    : remote_(std::move(remote)) {}

QString OrganizationRepository::_defaultStoreName(const QString& email) {
    const qsizetype at = email.indexOf(QLatin1Char('@'));
    return (at < 0 ? email : email.left(at)) + QStringLiteral("'s Store");
}

QCoro::Task<ApiResult<OrganizationBundle>> OrganizationRepository::ensureOrganization(auth::AuthUserModel user) {
    auto pending = pending_;
    if (auto running = pending->find(user.id); running != pending->end()) {
        const std::shared_ptr<PendingOrganization> shared = running->second;
        if (!shared->result) co_await qCoro(shared.get(), &PendingOrganization::finished);
        co_return *shared->result;
    }
    const auto mine = std::make_shared<PendingOrganization>();
    (*pending)[user.id] = mine;
    auto run = bootstrap(user);
    ApiResult<OrganizationBundle> result = co_await run;
    pending->erase(user.id);
    mine->result = result;
    Q_EMIT mine->finished();
    co_return result;
}

QCoro::Task<ApiResult<OrganizationBundle>> OrganizationRepository::bootstrap(auth::AuthUserModel user) {
    DebugLogger::log(QStringLiteral("========== ensureOrganization =========="));
    DebugLogger::log(QStringLiteral("Checking public.users for id=") + user.id);
    auto remote = remote_;
    const auto existing = co_await remote->getUserRecord(user.id);
    if (existing.isFailure()) co_return existing.castFailure<OrganizationBundle>();
    if (!existing.data()) {
        auto created = _createUserAndStore(user);
        co_return co_await created;
    }
    auto loaded = _loadOrRepairStore(*existing.data());
    co_return co_await loaded;
}

QCoro::Task<ApiResult<OrganizationBundle>> OrganizationRepository::_createUserAndStore(auth::AuthUserModel user) {
    auto remote = remote_;
    DebugLogger::log(QStringLiteral("No existing user - creating user record"));
    const auto userRow = co_await remote->createUserRecord(user.email, user.id);
    if (userRow.isFailure()) co_return userRow.castFailure<OrganizationBundle>();
    const UserRecordModel& created = userRow.data();

    DebugLogger::log(QStringLiteral("User created remotely - creating store"));
    const auto store = co_await remote->createStore(_defaultStoreName(created.email), created.id);
    if (store.isSuccess()) {
        DebugLogger::log(QStringLiteral("Owner relationship created (store.owner_id = user.id)"));
        co_return Success<OrganizationBundle>{OrganizationBundle{created, store.data(), true}};
    }
    DebugLogger::log(QStringLiteral("Store creation failed - rolling back user record"));
    co_await remote->deleteUserRecord(created.id);
    co_return store.castFailure<OrganizationBundle>();
}

QCoro::Task<ApiResult<OrganizationBundle>> OrganizationRepository::_loadOrRepairStore(UserRecordModel userRecord) {
    auto remote = remote_;
    DebugLogger::log(QStringLiteral("User already exists remotely (") + userRecord.email +
                     QStringLiteral(") - loading store"));
    const auto found = co_await remote->getStoreByOwner(userRecord.id);
    if (found.isFailure()) co_return found.castFailure<OrganizationBundle>();
    if (!found.data()) {
        DebugLogger::log(QStringLiteral("User exists but has no store - creating store only"));
        const auto store = co_await remote->createStore(_defaultStoreName(userRecord.email), userRecord.id);
        if (store.isFailure()) co_return store.castFailure<OrganizationBundle>();
        co_return Success<OrganizationBundle>{OrganizationBundle{userRecord, store.data(), true}};
    }
    DebugLogger::log(QStringLiteral("Store found - initialization already complete"));
    co_return Success<OrganizationBundle>{OrganizationBundle{userRecord, *found.data(), false}};
}
