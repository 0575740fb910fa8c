#pragma once

#include <QString>

// Status chip kinds shared by the product record, the chips and the product screens.
// The declared order is part of the contract: other views index by it.
enum class StatusType { inStock, lowStock, outOfStock, active, inactive, pending, completed, cancelled };

// "StatusType." followed by the kind's name.
QString toString(StatusType type);

namespace StatusTypeLabel {
// The translation key of a kind ("products.statusInStock", ...).
QString key(StatusType type);
// The kind's text in the current language.
QString label(StatusType type);
}  // namespace StatusTypeLabel
