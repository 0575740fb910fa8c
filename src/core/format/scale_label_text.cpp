#include "core/format/scale_label_text.h"

#include "core/localization/localization.h"

namespace ScaleLabelText {

QString refusal(ScaleCode::Found::Refusal refusal, const QString& code, const QString& item) {
    using Refusal = ScaleCode::Found::Refusal;
    const QVariantMap args{{QStringLiteral("code"), code}, {QStringLiteral("item"), item}};
    switch (refusal) {
    case Refusal::checkDigit: return trKey("scaleLabel.checkDigit", args);
    case Refusal::priceCheckDigit: return trKey("scaleLabel.priceCheckDigit", args);
    case Refusal::noItem: return trKey("scaleLabel.noItem", args);
    case Refusal::noQuantity: return trKey("scaleLabel.noQuantity", args);
    case Refusal::none: break;
    }
    return QString();
}

}  // namespace ScaleLabelText
