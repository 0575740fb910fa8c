#include "features/unit/data/models/unit_model.h"

#include <nlohmann/json.hpp>

nlohmann::ordered_json UnitModel::toJson() const {
    nlohmann::ordered_json json;
    json["id"] = id;
    json["name"] = name.toStdString();
    json["symbol"] = symbol.toStdString();
    return json;
}
