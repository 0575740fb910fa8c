#include "core/format/money_change.h"

#include "core/format/currency_formatter.h"
#include "core/localization/bidi_text.h"
#include "core/localization/locale_texts.h"
#include "core/localization/localization.h"
#include "core/state/effective_settings.h"

#include <algorithm>
#include <cmath>

namespace MoneyChange {

QString format(double amount) {
    const int places = std::clamp(EffectiveSettings::current().decimalPlaces, 0, 6);
    const double scale = std::pow(10.0, places);
    const double units = std::round(amount * scale);
    if (units <= 0) return CurrencyFormatter::format(amount);
    return CurrencyFormatter::withCurrency(
        signedNumber(QLatin1Char('+') + displayLocale().toString(units / scale, 'f', places)));
}

QString signedNumber(const QString& text) {
    return Localization::instance().isRightToLeft() ? BidiText::leftToRight(text) : text;
}

}  // namespace MoneyChange
