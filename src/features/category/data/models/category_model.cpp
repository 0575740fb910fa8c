#include "features/category/data/models/category_model.h"

#include "core/utils/stored_time.h"

#include <nlohmann/json.hpp>

nlohmann::ordered_json CategoryModel::toJson() const {
    nlohmann::ordered_json json;
    json["id"] = id;
    json["name"] = name.toStdString();
    json["created_at"] = createdAt.value_or(localTimeNow()).toStdString();
    return json;
}
