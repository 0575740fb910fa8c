#pragma once

#include <QString>

#include <optional>
#include <variant>

struct UpdateInitial {};
struct UpdateChecking {};
struct UpdateUpToDate {};
struct UpdateCheckFailed {};
struct UpdateForceRequired {
    QString installedVersion;
    QString minimumVersion;
    std::optional<QString> releaseNotes;
    std::optional<QString> downloadUrl;
};
struct UpdateOptionalAvailable {
    QString installedVersion;
    QString latestVersion;
    std::optional<QString> releaseNotes;
    std::optional<QString> downloadUrl;
};

using UpdateState = std::variant<UpdateInitial, UpdateChecking, UpdateUpToDate, UpdateCheckFailed, UpdateForceRequired,
                                 UpdateOptionalAvailable>;

namespace UpdateStates {
// The state's class name, for the log: "UpdateChecking".
QString name(const UpdateState& state);
}  // namespace UpdateStates
