#pragma once

#include "core/networking/api_result.h"
#include "features/auth/data/models/auth_user_model.h"
#include "features/organization/data/models/organization_bundle.h"

#include <QCoro/QCoroTask>

#include <memory>

class OrganizationRemoteDataSource;

// Makes sure the signed-in account owns its user row and a store row on the backend:
// creates them on the first sign-in, repairs a user row left without a store, else loads.
class OrganizationRepository {
public:
    explicit OrganizationRepository(std::shared_ptr<OrganizationRemoteDataSource> remote);

    QCoro::Task<ApiResult<OrganizationBundle>> ensureOrganization(auth::AuthUserModel user);

    // The e-mail's part before the first "@" (all of it without one), then "'s Store".
    static QString _defaultStoreName(const QString& email);

private:
    QCoro::Task<ApiResult<OrganizationBundle>> _createUserAndStore(auth::AuthUserModel user);
    QCoro::Task<ApiResult<OrganizationBundle>> _loadOrRepairStore(UserRecordModel userRecord);

    std::shared_ptr<OrganizationRemoteDataSource> remote_;
};
