#pragma once

#include "features/update/data/models/update_version_model.h"

#include <QString>

#include <optional>

enum class UpdateDecisionType { upToDate, optionalUpdate, forceRequired };

namespace UpdateDecisionTypes {
// "UpdateDecisionType.upToDate"
QString toString(UpdateDecisionType type);
}  // namespace UpdateDecisionTypes

struct UpdateDecision {
    UpdateDecisionType type = UpdateDecisionType::upToDate;
    QString installedVersion;
    // None when no row was available.
    std::optional<UpdateVersionModel> remote;
};
