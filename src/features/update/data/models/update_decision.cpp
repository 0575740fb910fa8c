#include "features/update/data/models/update_decision.h"

namespace UpdateDecisionTypes {

QString toString(UpdateDecisionType type) {
    switch (type) {
    case UpdateDecisionType::upToDate: return QStringLiteral("UpdateDecisionType.upToDate");
    case UpdateDecisionType::optionalUpdate: return QStringLiteral("UpdateDecisionType.optionalUpdate");
    case UpdateDecisionType::forceRequired: return QStringLiteral("UpdateDecisionType.forceRequired");
    }
    return {};
}

}  // namespace UpdateDecisionTypes
