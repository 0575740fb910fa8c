#pragma once

#include <QString>

// Status kinds of products, adjustments and other records, in this order.
enum class StatusType { inStock, lowStock, outOfStock, active, inactive, pending, completed, cancelled };

namespace StatusTypeLabel {
// The kind's translation key ("products.statusInStock", ...).
QString key(StatusType type);
// The kind's text in the current language.
QString label(StatusType type);
}  // namespace StatusTypeLabel

// "StatusType." and the kind's name.
QString statusTypeName(StatusType type);
