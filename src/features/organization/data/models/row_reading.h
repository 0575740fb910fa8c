#pragma once

#include "features/settings/data/models/utc_instant.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <optional>

// Strict readers of backend rows for the organisation models; each throws
// std::runtime_error naming the table and key.
namespace OrganizationRows {
QString requiredText(const nlohmann::ordered_json& row, const char* table, const char* key);
std::optional<QString> optionalText(const nlohmann::ordered_json& row, const char* table, const char* key);
bool requiredFlag(const nlohmann::ordered_json& row, const char* table, const char* key);
UtcInstant requiredTime(const nlohmann::ordered_json& row, const char* table, const char* key);
void requireObject(const nlohmann::ordered_json& row, const char* table);
nlohmann::ordered_json optionalJson(const std::optional<QString>& text);
}  // namespace OrganizationRows
