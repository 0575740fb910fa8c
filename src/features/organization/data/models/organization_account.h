#pragma once

// The signed-in account as the bootstrap reads it (its id and e-mail).
#if __has_include("features/auth/data/models/auth_user_model.h")
#include "features/auth/data/models/auth_user_model.h"
#else
#include <QString>
struct AuthUserModel {
    QString id;
    QString email;
};
#endif
