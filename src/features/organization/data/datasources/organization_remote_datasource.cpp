#include "features/organization/data/datasources/organization_remote_datasource.h"

#include "core/logger/debug_logger.h"
#include "core/networking/backend_client.h"
#include "features/organization/data/repositories/organization_error_mapper.h"

using Json = nlohmann::ordered_json;

namespace {

template <typename T>
ApiResult<T> failed(const char* operation, const std::exception& error) {
    DebugLogger::log(QString::fromLatin1(operation) + QStringLiteral(" failed: ") + QString::fromUtf8(error.what()));
    return ApiResult<T>::failure(OrganizationErrorMapper::map(error));
}

}  // namespace

OrganizationRemoteDatasource::OrganizationRemoteDatasource(ClientSource client, std::chrono::milliseconds timeout)
    : client_(std::move(client)), timeout_(timeout) {}

std::shared_ptr<BackendClient> OrganizationRemoteDatasource::client() const {
    return client_ ? client_() : BackendClient::instance();
}

QCoro::Task<ApiResult<std::optional<UserRecordModel>>> OrganizationRemoteDatasource::getUserRecord(QString id) {
    const auto timeout = timeout_;
    try {
        auto backend = client();
        const std::optional<Json> row =
            co_await backend->from(QStringLiteral("users")).eq(QStringLiteral("id"), id).timeout(timeout).maybeSingle();
        if (!row) co_return Success<std::optional<UserRecordModel>>{std::nullopt};
        co_return Success<std::optional<UserRecordModel>>{UserRecordModel::fromMap(*row)};
    } catch (const std::exception& error) {
        co_return failed<std::optional<UserRecordModel>>("getUserRecord", error);
    }
}

QCoro::Task<ApiResult<UserRecordModel>> OrganizationRemoteDatasource::createUserRecord(QString email, QString id) {
    const auto timeout = timeout_;
    try {
        auto backend = client();
        Json values{{"id", id.toStdString()}, {"email", email.toStdString()}};
        const Json rows = co_await backend->from(QStringLiteral("users")).timeout(timeout).insert(std::move(values));
        if (!rows.is_array() || rows.size() != 1)
            throw std::runtime_error("users insert: expected exactly one row back");
        co_return Success<UserRecordModel>{UserRecordModel::fromMap(rows.front())};
    } catch (const std::exception& error) {
        co_return failed<UserRecordModel>("createUserRecord", error);
    }
}

QCoro::Task<> OrganizationRemoteDatasource::deleteUserRecord(QString id) {
    const auto timeout = timeout_;
    try {
        auto backend = client();
        co_await backend->from(QStringLiteral("users")).eq(QStringLiteral("id"), id).timeout(timeout).remove();
    } catch (const std::exception& error) {
        DebugLogger::log(QStringLiteral("Rollback deleteUserRecord failed: ") + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<ApiResult<std::optional<StoreModel>>> OrganizationRemoteDatasource::getStoreByOwner(QString ownerId) {
    const auto timeout = timeout_;
    try {
        auto backend = client();
        const std::optional<Json> row = co_await backend->from(QStringLiteral("stores"))
                                            .eq(QStringLiteral("owner_id"), ownerId)
                                            .order(QStringLiteral("created_at"), false, false)
                                            .limit(1)
                                            .timeout(timeout)
                                            .maybeSingle();
        if (!row) co_return Success<std::optional<StoreModel>>{std::nullopt};
        co_return Success<std::optional<StoreModel>>{StoreModel::fromMap(*row)};
    } catch (const std::exception& error) {
        co_return failed<std::optional<StoreModel>>("getStoreByOwner", error);
    }
}

QCoro::Task<ApiResult<StoreModel>> OrganizationRemoteDatasource::createStore(QString name, QString ownerId) {
    const auto timeout = timeout_;
    try {
        auto backend = client();
        Json values{{"owner_id", ownerId.toStdString()},
                    {"name", name.toStdString()},
                    {"currency_code", "EGP"},
                    {"timezone", "Africa/Cairo"},
                    {"is_active", true}};
        const Json rows = co_await backend->from(QStringLiteral("stores")).timeout(timeout).insert(std::move(values));
        if (!rows.is_array() || rows.size() != 1)
            throw std::runtime_error("stores insert: expected exactly one row back");
        co_return Success<StoreModel>{StoreModel::fromMap(rows.front())};
    } catch (const std::exception& error) {
        co_return failed<StoreModel>("createStore", error);
    }
}
