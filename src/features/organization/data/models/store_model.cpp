#include "features/organization/data/models/store_model.h"

#include "features/organization/data/models/row_reading.h"

using Json = nlohmann::ordered_json;
using namespace OrganizationRows;

StoreModel StoreModel::fromMap(const Json& row) {
    requireObject(row, "stores");
    StoreModel store;
    store.id = requiredText(row, "stores", "id");
    store.ownerId = requiredText(row, "stores", "owner_id");
    store.name = requiredText(row, "stores", "name");
    store.phone = optionalText(row, "stores", "phone");
    store.address = optionalText(row, "stores", "address");
    store.logoUrl = optionalText(row, "stores", "logo_url");
    store.currencyCode = requiredText(row, "stores", "currency_code");
    store.timezone = requiredText(row, "stores", "timezone");
    store.isActive = requiredFlag(row, "stores", "is_active");
    store.createdAt = requiredTime(row, "stores", "created_at");
    store.updatedAt = requiredTime(row, "stores", "updated_at");
    return store;
}

Json StoreModel::toJson() const {
    return Json{{"id", id.toStdString()},
                {"owner_id", ownerId.toStdString()},
                {"name", name.toStdString()},
                {"phone", optionalJson(phone)},
                {"address", optionalJson(address)},
                {"logo_url", optionalJson(logoUrl)},
                {"currency_code", currencyCode.toStdString()},
                {"timezone", timezone.toStdString()},
                {"is_active", isActive},
                {"created_at", UtcInstants::format(createdAt).toStdString()},
                {"updated_at", UtcInstants::format(updatedAt).toStdString()}};
}
