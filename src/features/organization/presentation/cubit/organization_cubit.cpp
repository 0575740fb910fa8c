#include "features/organization/presentation/cubit/organization_cubit.h"

#include "core/dependency_injection/service_locator.h"
#include "core/logger/debug_logger.h"
#include "features/organization/data/repositories/organization_repository.h"
#include "features/settings/data/repositories/settings_repository.h"
#include "features/settings/data/services/settings_preferences_service.h"

namespace OrganizationStates {

QString name(const OrganizationState& state) {
    struct Namer {
        QString operator()(const OrganizationInitial&) const { return QStringLiteral("OrganizationInitial"); }
        QString operator()(const OrganizationChecking&) const { return QStringLiteral("OrganizationChecking"); }
        QString operator()(const OrganizationReady&) const { return QStringLiteral("OrganizationReady"); }
        QString operator()(const OrganizationError&) const { return QStringLiteral("OrganizationError"); }
    };
    return std::visit(Namer{}, state);
}

}  // namespace OrganizationStates

namespace {

QString textOf(const nlohmann::ordered_json& half, const char* key) {
    auto it = half.find(key);
    if (it == half.end() || !it->is_string()) return {};
    return QString::fromStdString(it->get<std::string>());
}

}  // namespace

OrganizationCubit::OrganizationCubit(std::shared_ptr<SettingsPreferencesService> preferences,
                                     std::shared_ptr<OrganizationRepository> repository, QObject* parent)
    : Cubit(OrganizationInitial{}, parent), preferences_(std::move(preferences)), repository_(std::move(repository)) {}

QCoro::Task<> OrganizationCubit::ensureOrganization(auth::AuthUserModel user) {
    if (isClosed()) co_return;
    auto alive = lifeGuard();
    emit(OrganizationChecking{});

    const auto cached = preferences_->loadActiveOrganization();
    if (cached) {
        if (textOf(cached->user, "id") == user.id) {
            // The settings sync finds the store by this id: a half without one is no cache.
            if (!textOf(cached->store, "id").isEmpty()) {
                DebugLogger::log(QStringLiteral("OrganizationCubit: local cache hit for ") + user.id +
                                 QStringLiteral(" - skipping remote check"));
                emit(OrganizationReady{});
                co_return;
            }
            DebugLogger::log(
                QStringLiteral("OrganizationCubit: cached organization has no store id - checking remotely"));
        } else {
            DebugLogger::log(
                QStringLiteral("OrganizationCubit: cached organization belongs to a different account - ignoring"));
        }
    }

    auto repository = repository_;
    const auto result = co_await repository->ensureOrganization(user);
    if (!*alive) co_return;

    if (result.isFailure()) {
        DebugLogger::log(QStringLiteral("OrganizationCubit: ensureOrganization failed - ") + result.error().message);
        emit(OrganizationError{result.error().message});
        co_return;
    }

    const OrganizationBundle& bundle = result.data();
    try {
        preferences_->saveActiveOrganization(bundle.store.toJson(), bundle.user.toJson());
        syncSettings(bundle.createdNow);
    } catch (const std::exception& error) {
        // The rows exist on the backend; without the cache the next start asks again.
        DebugLogger::log(QStringLiteral("OrganizationCubit: caching the organization failed - ") +
                         QString::fromUtf8(error.what()));
    }
    DebugLogger::log(bundle.createdNow ? QStringLiteral("OrganizationCubit: new account initialized and cached")
                                       : QStringLiteral("OrganizationCubit: existing account synced to cache"));
    emit(OrganizationReady{});
}

void OrganizationCubit::syncSettings(bool storeCreatedNow) {
    ServiceLocator& locator = serviceLocator();
    if (!locator.isRegistered<SettingsRepository>()) return;
    const std::shared_ptr<SettingsRepository> settings = locator.get<SettingsRepository>();
    // A store made just now carries only defaults: the shop's own name and currency go to
    // it. An existing store is the account's record and wins over this computer's values.
    if (storeCreatedNow)
        settings->pushBusinessSettings();
    else
        settings->syncInBackground(true);
}
