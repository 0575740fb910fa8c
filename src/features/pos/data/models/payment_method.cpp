#include "features/pos/data/models/payment_method.h"

#include "core/utils/strict_row.h"

namespace PaymentMethods {

PaymentMethod fromValue(const QVariant& value) {
    if (StrictRow::isAbsent(value)) return PaymentMethod::cash;
    const QString name = value.toString().toLower();
    if (name == QLatin1String("card")) return PaymentMethod::card;
    if (name == QLatin1String("mixed")) return PaymentMethod::mixed;
    return PaymentMethod::cash;
}

QString name(PaymentMethod method) {
    switch (method) {
    case PaymentMethod::card: return QStringLiteral("card");
    case PaymentMethod::mixed: return QStringLiteral("mixed");
    case PaymentMethod::cash: break;
    }
    return QStringLiteral("cash");
}

}  // namespace PaymentMethods
