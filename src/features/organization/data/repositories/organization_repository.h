#pragma once

#include "core/utils/api_result.h"
#include "features/auth/data/models/auth_user_model.h"
#include "features/organization/data/models/organization_bundle.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <map>
#include <memory>
#include <optional>

class OrganizationRemoteDatasource;

// One bootstrap under way, which later callers for the same account wait for.
class PendingOrganization : public QObject {
    Q_OBJECT
public:
    std::optional<ApiResult<OrganizationBundle>> result;

Q_SIGNALS:
    void finished();
};

// Makes sure the signed-in account owns its user row and a store row on the backend:
// creates them on the first sign-in, repairs a user row left without a store, else loads.
class OrganizationRepository {
public:
    explicit OrganizationRepository(std::shared_ptr<OrganizationRemoteDatasource> remote);

    // Calls for an account whose bootstrap is already under way (a second gate after a
    // sign-in replaced the first) share its outcome instead of inserting the rows twice.
    QCoro::Task<ApiResult<OrganizationBundle>> ensureOrganization(auth::AuthUserModel user);

    // The e-mail's part before the first "@" (all of it without one), then "'s Store".
    static QString _defaultStoreName(const QString& email);

private:
    using Pending = std::map<QString, std::shared_ptr<PendingOrganization>>;

    QCoro::Task<ApiResult<OrganizationBundle>> bootstrap(auth::AuthUserModel user);
    QCoro::Task<ApiResult<OrganizationBundle>> _createUserAndStore(auth::AuthUserModel user);
    QCoro::Task<ApiResult<OrganizationBundle>> _loadOrRepairStore(UserRecordModel userRecord);

    std::shared_ptr<OrganizationRemoteDatasource> remote_;
    std::shared_ptr<Pending> pending_ = std::make_shared<Pending>();
};
