#pragma once

#include "features/settings/data/models/utc_instant.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <optional>

// One row of the backend table "stores".
struct StoreModel {
    QString id;
    QString ownerId;
    QString name;
    std::optional<QString> phone;
    std::optional<QString> address;
    std::optional<QString> logoUrl;
    QString currencyCode;
    QString timezone;
    bool isActive = true;
    UtcInstant createdAt;
    UtcInstant updatedAt;

    // Phone, address and logo may be missing or null; every other key is required with its
    // kind. Throws std::runtime_error naming the key that does not fit.
    static StoreModel fromMap(const nlohmann::ordered_json& row);
    // "id", "owner_id", "name", "phone", "address", "logo_url", "currency_code", "timezone",
    // "is_active", "created_at", "updated_at"; times as UserRecordModel writes them.
    nlohmann::ordered_json toJson() const;

    bool operator==(const StoreModel&) const = default;
};
