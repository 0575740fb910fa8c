#pragma once

#include "core/networking/backend_session.h"

#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QString>

#include <optional>

namespace auth {

// The signed-in account as the rest of the application sees it. An account counts as
// confirmed exactly when emailConfirmedAt is present.
struct AuthUserModel {
    QString id;
    QString email;
    std::optional<QString> name;
    std::optional<QDateTime> emailConfirmedAt;

    static AuthUserModel fromSupabaseUser(const BackendUser& user);
    // {"id", "email", "name", "emailConfirmedAt"}: the time as ISO-8601 text, null when absent.
    nlohmann::ordered_json toJson() const;
    bool isEmailConfirmed() const { return emailConfirmedAt.has_value(); }
};

}  // namespace auth
