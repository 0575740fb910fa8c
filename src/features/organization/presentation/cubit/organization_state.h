#pragma once

#include <QString>

#include <variant>

struct OrganizationInitial {};
struct OrganizationChecking {};
struct OrganizationReady {};
// message: a translation key (OrganizationErrorMapper).
struct OrganizationError {
    QString message;
};

using OrganizationState = std::variant<OrganizationInitial, OrganizationChecking, OrganizationReady, OrganizationError>;

namespace OrganizationStates {
// The state's class name, for the log.
QString name(const OrganizationState& state);
}  // namespace OrganizationStates
