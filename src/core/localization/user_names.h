#pragma once

#include <QString>

// The names of the people who sell, open shifts and make adjustments, as the rows keep them and
// as a person reads them. The default user is stored under one plain name that every till and
// every older row shares; it is shown, printed and exported in the user's language.
namespace UserNames {

// Stored when nobody better is known.
inline constexpr const char* kDefaultStored = "Admin";

// A stored name as it is shown: the default user's (or none) as the translated name of the shop's
// owner, any other name as it is.
QString shown(const QString& stored);

}  // namespace UserNames
