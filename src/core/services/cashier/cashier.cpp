#include "core/services/cashier/cashier.h"

#include "core/dependency_injection/service_locator.h"
#include "core/localization/user_names.h"
#include "core/networking/backend_client.h"
#include "core/storage/storage_service.h"

#include <exception>
#include <string_view>

namespace Cashier {

static_assert(std::string_view(kDefaultName) == UserNames::kDefaultStored, "one stored name for the default user");

namespace {

QString accountName() {
    if (!BackendClient::isInitialized()) return {};
    const std::optional<BackendUser> user = BackendClient::instance()->currentUser();
    if (!user || !user->userMetadata.is_object()) return {};
    const auto name = user->userMetadata.find("name");
    if (name == user->userMetadata.end() || !name->is_string()) return {};
    return QString::fromStdString(name->get<std::string>()).trimmed();
}

QString profileName() {
    if (!serviceLocator().isRegistered<StorageService>()) return {};
    try {
        const auto users = serviceLocator().get<StorageService>()->getAllUsers();
        return users.empty() ? QString() : users.front().name.trimmed();
    } catch (const std::exception&) {
        return {};  // not opened yet
    }
}

}  // namespace

QString current() {
    if (QString name = accountName(); !name.isEmpty()) return name;
    if (QString name = profileName(); !name.isEmpty()) return name;
    return QString::fromLatin1(kDefaultName);
}

QString shown(const QString& stored) { return UserNames::shown(stored); }

}  // namespace Cashier
