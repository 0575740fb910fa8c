#pragma once

#include <QString>

// Who sells at the counter: the name a sale stores and how a stored name is shown.
namespace Cashier {

// Stored when nobody better is known; the sales history shows it for sales without a name.
inline constexpr const char* kDefaultName = "Admin";

// The name a new sale stores: the signed-in account's name, else the first local profile's,
// else kDefaultName. Always a plain name, never a translation, so every reader can show it.
QString current();

// A stored name as the user reads it: the default name (or none) in the user's language,
// any other name as it is.
QString shown(const QString& stored);

}  // namespace Cashier
