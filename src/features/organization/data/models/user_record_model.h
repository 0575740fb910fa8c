#pragma once

#include "features/settings/data/models/utc_instant.h"

#include <nlohmann/json.hpp>

#include <QString>

// One row of the backend table "users".
struct UserRecordModel {
    QString id;
    QString email;
    UtcInstant createdAt;

    // "id", "email" and "created_at" are required; throws std::runtime_error naming the
    // key that is missing, of the wrong kind, or not a date and time.
    static UserRecordModel fromMap(const nlohmann::ordered_json& row);
    // The same keys in that order; the time in UTC to the millisecond (microseconds when
    // present) with "Z".
    nlohmann::ordered_json toJson() const;

    bool operator==(const UserRecordModel&) const = default;
};
