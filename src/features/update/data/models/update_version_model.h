#pragma once

#include <nlohmann/json.hpp>

#include <QString>

#include <optional>

// The published version row of the backend table "app_versions", as the update check
// reads it: only the two version texts decide, the link and notes are shown.
struct UpdateVersionModel {
    QString latestVersion;
    QString minimumVersion;
    std::optional<QString> downloadUrl;
    std::optional<QString> releaseNotes;

    // Missing or null versions read as "", missing or null link and notes as none.
    // "platform" must be text or null, "force_update" and "is_active" yes/no or null, the
    // four kept keys text or null; otherwise throws std::runtime_error naming the key.
    static UpdateVersionModel fromMap(const nlohmann::ordered_json& row);

    bool operator==(const UpdateVersionModel&) const = default;
};
