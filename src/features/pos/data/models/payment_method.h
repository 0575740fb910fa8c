#pragma once

#include <QString>
#include <QVariant>

// Stored by value name; the order is part of the stored meaning.
enum class PaymentMethod { cash, card, mixed };

namespace PaymentMethods {
// Case-insensitive by value name; anything else (or nothing) is cash.
PaymentMethod fromValue(const QVariant& value);
// The stored value name: "cash", "card", "mixed".
QString name(PaymentMethod method);
}  // namespace PaymentMethods
