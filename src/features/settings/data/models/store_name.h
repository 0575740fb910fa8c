#pragma once

#include <QString>

// The store's name as the user reads it. A shop that never named itself holds the plain
// English default; it is shown in the user's language.
namespace StoreName {

inline constexpr const char* kDefault = "My Store";

QString shown(const QString& stored);
// The name a new shop is given: the default in the user's language.
QString forNewShop();

}  // namespace StoreName
