#include "features/organization/data/models/user_record_model.h"

#include "features/organization/data/models/row_reading.h"

using Json = nlohmann::ordered_json;
using namespace OrganizationRows;

UserRecordModel UserRecordModel::fromMap(const Json& row) {
    requireObject(row, "users");
    return UserRecordModel{requiredText(row, "users", "id"), requiredText(row, "users", "email"),
                           requiredTime(row, "users", "created_at")};
}

Json UserRecordModel::toJson() const {
    return Json{{"id", id.toStdString()},
                {"email", email.toStdString()},
                {"created_at", UtcInstants::format(createdAt).toStdString()}};
}
