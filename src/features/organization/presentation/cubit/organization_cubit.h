#pragma once

#include "core/state/cubit.h"
#include "features/auth/data/models/auth_user_model.h"
#include "features/organization/presentation/cubit/organization_state.h"

#include <QCoro/QCoroTask>

#include <memory>

class OrganizationRepository;
class SettingsPreferencesService;

// The bootstrap for one gate: the cached organisation when it belongs to the account,
// else the backend's rows, cached once complete.
class OrganizationCubit : public Cubit<OrganizationState> {
    Q_OBJECT
public:
    OrganizationCubit(std::shared_ptr<SettingsPreferencesService> preferences,
                      std::shared_ptr<OrganizationRepository> repository, QObject* parent = nullptr);

    QCoro::Task<> ensureOrganization(auth::AuthUserModel user);

private:
    // Hands the new or found store to the business-settings sync, when it is registered.
    void syncSettings(bool storeCreatedNow);

    std::shared_ptr<SettingsPreferencesService> preferences_;
    std::shared_ptr<OrganizationRepository> repository_;
};
