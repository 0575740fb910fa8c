#include "features/organization/data/models/row_reading.h"

#include <stdexcept>
#include <string>

using Json = nlohmann::ordered_json;

namespace OrganizationRows {

namespace {
[[noreturn]] void refuse(const char* table, const char* key, const char* what) {
    throw std::runtime_error(std::string(table) + " row: \"" + key + "\" " + what);
}
}  // namespace

void requireObject(const Json& row, const char* table) {
    if (!row.is_object()) throw std::runtime_error(std::string(table) + " row: not an object");
}

QString requiredText(const Json& row, const char* table, const char* key) {
    auto it = row.find(key);
    if (it == row.end() || it->is_null()) refuse(table, key, "is missing");
    if (!it->is_string()) refuse(table, key, "is not a text");
    return QString::fromStdString(it->get<std::string>());
}

std::optional<QString> optionalText(const Json& row, const char* table, const char* key) {
    auto it = row.find(key);
    if (it == row.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) refuse(table, key, "is not a text");
    return QString::fromStdString(it->get<std::string>());
}

bool requiredFlag(const Json& row, const char* table, const char* key) {
    auto it = row.find(key);
    if (it == row.end() || it->is_null()) refuse(table, key, "is missing");
    if (!it->is_boolean()) refuse(table, key, "is not yes/no");
    return it->get<bool>();
}

UtcInstant requiredTime(const Json& row, const char* table, const char* key) {
    const QString text = requiredText(row, table, key);
    const auto parsed = UtcInstants::parse(text);
    if (!parsed) refuse(table, key, "is not a date and time");
    return *parsed;
}

Json optionalJson(const std::optional<QString>& text) { return text ? Json(text->toStdString()) : Json(nullptr); }

}  // namespace OrganizationRows
