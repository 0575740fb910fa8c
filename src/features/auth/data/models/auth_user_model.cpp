#include "features/auth/data/models/auth_user_model.h"

namespace auth {

AuthUserModel AuthUserModel::fromSupabaseUser(const BackendUser& user) {
    AuthUserModel model;
    model.id = user.id;
    model.email = user.email.value_or(QString());
    if (user.userMetadata.is_object()) {
        const auto name = user.userMetadata.find("name");
        if (name != user.userMetadata.end() && name->is_string())
            model.name = QString::fromStdString(name->get<std::string>());
    }
    if (user.emailConfirmedAt) {
        const QDateTime at = QDateTime::fromString(*user.emailConfirmedAt, Qt::ISODateWithMs);
        if (at.isValid()) model.emailConfirmedAt = at;
    }
    return model;
}

nlohmann::ordered_json AuthUserModel::toJson() const {
    using Json = nlohmann::ordered_json;
    return Json{{"id", id.toStdString()},
                {"email", email.toStdString()},
                {"name", name ? Json(name->toStdString()) : Json(nullptr)},
                {"emailConfirmedAt",
                 emailConfirmedAt ? Json(emailConfirmedAt->toString(Qt::ISODateWithMs).toStdString()) : Json(nullptr)}};
}

}  // namespace auth
