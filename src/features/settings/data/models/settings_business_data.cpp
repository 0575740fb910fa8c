#include "features/settings/data/models/settings_business_data.h"

#include <stdexcept>

using Json = nlohmann::ordered_json;

namespace {

const Json& column(const Json& row, const char* name) {
    if (!row.is_object() || !row.contains(name))
        throw std::runtime_error(std::string("settings row: missing \"") + name + "\"");
    return row.at(name);
}

QString text(const Json& row, const char* name) {
    const Json& value = column(row, name);
    if (!value.is_string()) throw std::runtime_error(std::string("settings row: \"") + name + "\" is not a text");
    return QString::fromStdString(value.get<std::string>());
}

bool flag(const Json& row, const char* name) {
    const Json& value = column(row, name);
    if (!value.is_number_integer())
        throw std::runtime_error(std::string("settings row: \"") + name + "\" is not an integer");
    return value.get<long long>() == 1;
}

}  // namespace

Json SettingsBusinessData::toMap() const {
    Json map = Json::object();
    map["store_name"] = storeName.toStdString();
    map["currency"] = currency.toStdString();
    map["currency_symbol"] = currencySymbol.toStdString();
    map["tax_enabled"] = taxEnabled ? 1 : 0;
    map["tax_percentage"] = taxPercentage;
    map["prices_include_tax"] = pricesIncludeTax ? 1 : 0;
    return map;
}

SettingsBusinessData SettingsBusinessData::fromMap(const Json& row) {
    SettingsBusinessData data;
    data.storeName = text(row, "store_name");
    data.currency = text(row, "currency");
    data.currencySymbol = text(row, "currency_symbol");
    data.taxEnabled = flag(row, "tax_enabled");
    const Json& rate = column(row, "tax_percentage");
    if (!rate.is_number()) throw std::runtime_error("settings row: \"tax_percentage\" is not a number");
    data.taxPercentage = rate.get<double>();
    data.pricesIncludeTax = flag(row, "prices_include_tax");
    return data;
}
