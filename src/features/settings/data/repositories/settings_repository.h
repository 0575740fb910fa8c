#pragma once

#include "core/utils/api_result.h"
#include "features/settings/data/datasources/settings_local_datasource.h"
#include "features/settings/data/models/settings_business_data.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>
#include <optional>

class SettingsPreferencesService;
class SettingsRemoteDatasource;

// The business settings: the local row, pushes of its name and currency to the owner's
// store row on the backend, and the background reconciliation of the two.
class SettingsRepository : public QObject {
    Q_OBJECT
public:
    SettingsRepository(std::shared_ptr<SettingsLocalDatasource> local, std::shared_ptr<SettingsRemoteDatasource> remote,
                       std::shared_ptr<SettingsPreferencesService> preferences, QObject* parent = nullptr);
    ~SettingsRepository() override;

    // None while the row does not exist.
    QCoro::Task<ApiResult<std::optional<SettingsBusinessData>>> getBusinessSettings();
    using Sharing = SettingsLocalDatasource::Sharing;

    // Writes the row (with its shop event unless it is this till's first start); on success
    // marks it changed now and dirty, and starts a push of the name and currency without
    // waiting. Answers the local write.
    QCoro::Task<ApiResult<long long>> saveBusinessSettings(SettingsBusinessData data, Sharing sharing = Sharing::shop);
    // The stored row, the seed's values filling what it lacks (a file made before the row held
    // them all); the seed saved as the row, marked changed, when there is none. Never an event.
    QCoro::Task<ApiResult<SettingsBusinessData>> getOrSeedBusinessSettings(SettingsBusinessData seed);

    // Reconciles the local row with the backend's store row: the newer side wins (equal
    // times: this side), forceRemotePriority makes the backend win. Only name and currency
    // travel. Never fails; nothing is logged.
    QCoro::Task<> syncInBackground(bool forceRemotePriority = false);
    // Sends the local row's name and currency to the cached store as a save does: the row
    // is marked changed now and dirty first, so a push that fails is retried by the next
    // sync instead of being overwritten. Answers whether the backend took it; false also
    // without a row or a cached store. Never fails.
    QCoro::Task<bool> pushBusinessSettings();

Q_SIGNALS:
    // The local row after values from the backend were written into it (and published).
    void remoteUpdates(const SettingsBusinessData& data);

private:
    QCoro::Task<bool> pushToRemote(SettingsBusinessData data);
    void markChanged();
    QCoro::Task<> syncSteps(bool forceRemotePriority);
    std::optional<QString> cachedStoreId() const;

    std::shared_ptr<SettingsLocalDatasource> local_;
    std::shared_ptr<SettingsRemoteDatasource> remote_;
    std::shared_ptr<SettingsPreferencesService> preferences_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
