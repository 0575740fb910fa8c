#include "features/settings/data/repositories/settings_repository.h"

#include "core/logger/debug_logger.h"
#include "core/state/effective_settings.h"
#include "features/settings/data/datasources/settings_local_datasource.h"
#include "features/settings/data/datasources/settings_remote_datasource.h"
#include "features/settings/data/models/effective_values.h"
#include "features/settings/data/services/settings_preferences_service.h"

using Json = nlohmann::ordered_json;

namespace {

// Absent and null are none; a value of another kind is not a store row we can use.
struct NotText {};
std::optional<QString> optionalText(const Json& row, const char* key) {
    auto it = row.find(key);
    if (it == row.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) throw NotText{};
    return QString::fromStdString(it->get<std::string>());
}

}  // namespace

SettingsRepository::SettingsRepository(std::shared_ptr<SettingsLocalDatasource> local,
                                       std::shared_ptr<SettingsRemoteDatasource> remote,
                                       std::shared_ptr<SettingsPreferencesService> preferences, QObject* parent)
    : QObject(parent), local_(std::move(local)), remote_(std::move(remote)), preferences_(std::move(preferences)) {}

SettingsRepository::~SettingsRepository() { *alive_ = false; }

QCoro::Task<ApiResult<std::optional<SettingsBusinessData>>> SettingsRepository::getBusinessSettings() {
    auto local = local_;
    const auto row = co_await local->getSettings();
    if (row.isFailure()) co_return row.castFailure<std::optional<SettingsBusinessData>>();
    if (!row.data()) co_return Success<std::optional<SettingsBusinessData>>{std::nullopt};
    try {
        co_return Success<std::optional<SettingsBusinessData>>{SettingsBusinessData::fromMap(*row.data())};
    } catch (const std::exception&) {
        co_return ApiResult<std::optional<SettingsBusinessData>>::failure(QStringLiteral("Could not load settings"));
    }
}

QCoro::Task<ApiResult<long long>> SettingsRepository::saveBusinessSettings(SettingsBusinessData data, Sharing sharing) {
    auto alive = alive_;
    auto local = local_;
    auto result = co_await local->saveSettings(data.toMap(), sharing);
    if (result.isFailure() || !*alive) co_return result;
    markChanged();
    pushToRemote(data);  // not awaited: its outcome only reaches the dirty marker
    co_return result;
}

void SettingsRepository::markChanged() {
    try {
        preferences_->setBusinessLocalUpdatedAt(UtcInstants::now());
        preferences_->setBusinessSyncDirty(true);
    } catch (const std::exception& error) {
        // The row is saved; without the markers the next sync just decides differently.
        DebugLogger::log(QStringLiteral("SettingsRepository.saveBusinessSettings failed: ") +
                         QString::fromUtf8(error.what()));
    }
}

QCoro::Task<ApiResult<SettingsBusinessData>> SettingsRepository::getOrSeedBusinessSettings(SettingsBusinessData seed) {
    auto alive = alive_;
    auto local = local_;
    const auto seeded = co_await local->seedSettings(seed.toMap());
    if (seeded.isFailure()) co_return seeded.castFailure<SettingsBusinessData>();
    if (!*alive) co_return ApiResult<SettingsBusinessData>::failure(QStringLiteral("Could not load settings"));
    if (seeded.data()) {
        markChanged();
        pushToRemote(seed);
    }
    const auto stored = co_await getBusinessSettings();
    if (stored.isFailure()) co_return stored.castFailure<SettingsBusinessData>();
    if (!stored.data()) co_return ApiResult<SettingsBusinessData>::failure(QStringLiteral("Could not load settings"));
    co_return Success<SettingsBusinessData>{*stored.data()};
}

std::optional<QString> SettingsRepository::cachedStoreId() const {
    const auto organization = preferences_->loadActiveOrganization();
    if (!organization) return std::nullopt;
    auto id = organization->store.find("id");
    if (id == organization->store.end() || !id->is_string() || id->get<std::string>().empty()) return std::nullopt;
    return QString::fromStdString(id->get<std::string>());
}

QCoro::Task<bool> SettingsRepository::pushToRemote(SettingsBusinessData data) {
    auto alive = alive_;
    try {
        const auto storeId = cachedStoreId();
        if (!storeId) co_return false;
        auto remote = remote_;
        const auto updated = co_await remote->updateStore(*storeId, data.storeName, data.currency);
        if (!*alive || updated.isFailure()) co_return false;
        preferences_->setBusinessSyncDirty(false);
        co_return true;
    } catch (const std::exception&) {
        co_return false;
    }
}

QCoro::Task<bool> SettingsRepository::pushBusinessSettings() {
    auto alive = alive_;
    try {
        const auto current = co_await getBusinessSettings();
        if (!*alive || current.isFailure() || !current.data() || !cachedStoreId()) co_return false;
        preferences_->setBusinessLocalUpdatedAt(UtcInstants::now());
        preferences_->setBusinessSyncDirty(true);
        const bool pushed = co_await pushToRemote(*current.data());
        co_return pushed;
    } catch (const std::exception&) {
        co_return false;
    }
}

QCoro::Task<> SettingsRepository::syncInBackground(bool forceRemotePriority) {
    try {
        co_await syncSteps(forceRemotePriority);
    } catch (...) {
        // every failure ends the sync silently, with what was written left in place
    }
}

QCoro::Task<> SettingsRepository::syncSteps(bool forceRemotePriority) {
    auto alive = alive_;
    auto local = local_;
    auto remote = remote_;

    const auto storeId = cachedStoreId();
    if (!storeId) co_return;

    const auto current = co_await getBusinessSettings();
    if (!*alive || current.isFailure() || !current.data()) co_return;
    const SettingsBusinessData localData = *current.data();

    const auto fetched = co_await remote->fetchStore(*storeId);
    if (!*alive || fetched.isFailure()) co_return;
    if (!fetched.data()) {
        co_await pushToRemote(localData);
        co_return;
    }
    const Json& row = *fetched.data();

    std::optional<QString> remoteName, remoteCurrency, remoteUpdatedAt;
    try {
        remoteName = optionalText(row, "name");
        remoteCurrency = optionalText(row, "currency_code");
        remoteUpdatedAt = optionalText(row, "updated_at");
    } catch (const NotText&) {
        co_return;
    }
    if (!remoteName || !remoteCurrency) co_return;

    if (localData.storeName == *remoteName && localData.currency == *remoteCurrency) {
        preferences_->setBusinessSyncDirty(false);
        co_return;
    }

    const std::optional<UtcInstant> remoteTime = remoteUpdatedAt ? UtcInstants::parse(*remoteUpdatedAt) : std::nullopt;
    const std::optional<UtcInstant> localTime = preferences_->getBusinessLocalUpdatedAt();
    if (!forceRemotePriority && remoteTime && localTime && !(*remoteTime > *localTime)) {
        co_await pushToRemote(localData);
        co_return;
    }

    SettingsBusinessData merged = localData;
    merged.storeName = *remoteName;
    merged.currency = *remoteCurrency;
    const auto written = co_await local->saveSettings(merged.toMap());
    if (!*alive || written.isFailure()) co_return;
    preferences_->setBusinessSyncDirty(false);
    if (remoteTime) preferences_->setBusinessLocalUpdatedAt(*remoteTime);
    EffectiveSettings::publish(withShopRow(*EffectiveSettings::snapshot(), merged));
    Q_EMIT remoteUpdates(merged);
}
