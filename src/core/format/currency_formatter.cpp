#include "core/format/currency_formatter.h"

#include "core/format/money_change.h"
#include "core/localization/locale_texts.h"
#include "core/localization/localization.h"
#include "core/state/effective_settings.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

QLocale currentLocale() { return displayLocale(); }

// Halves away from zero, as a till rounds.
double roundTo(double amount, int decimals) {
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(amount * scale) / scale;
    return rounded == 0.0 ? 0.0 : rounded;  // never "-0"
}

int decimalPlaces() { return std::clamp(EffectiveSettings::current().decimalPlaces, 0, 6); }

// The number of a rounded amount with its minus in front of the digits. In a right-to-left text
// the signed number is kept as one left-to-right piece: the minus would otherwise be shown
// after the digits, or pull the currency mark over to the number's other side.
QString signedNumber(double rounded, int places, char format) {
    const QString digits = currentLocale().toString(std::abs(rounded), format, places);
    if (rounded >= 0) return digits;
    return MoneyChange::signedNumber(QLatin1Char('-') + digits);
}

}  // namespace

QString CurrencyFormatter::currencyMark() {
    const EffectiveSettingsValues& settings = EffectiveSettings::current();
    const QString symbol = settings.currencySymbol.trimmed();
    return symbol.isEmpty() ? settings.currencyCode.trimmed() : symbol;
}

QString CurrencyFormatter::withCurrency(const QString& numberText) {
    QString mark = currencyMark();
    // A right-to-left symbol written before a number in a left-to-right text would otherwise
    // be shown after it.
    if (mark.isRightToLeft() && !Localization::instance().isRightToLeft()) mark += QChar(0x200E);
    // A left-to-right symbol with a sign of no direction of its own ("E£") in a right-to-left
    // text would otherwise be shown with its pieces swapped ("£E").
    const bool hasLatin = std::any_of(mark.begin(), mark.end(), [](QChar c) { return c.direction() == QChar::DirL; });
    const bool hasNeutral = std::any_of(mark.begin(), mark.end(), [](QChar c) { return c.direction() != QChar::DirL; });
    if (hasLatin && hasNeutral && Localization::instance().isRightToLeft()) mark += QChar(0x200E);
    return trKey("common.currencyWithValue", {{QStringLiteral("symbol"), mark}, {QStringLiteral("count"), numberText}});
}

QString CurrencyFormatter::formatNumber(double amount, int maxDecimals) {
    return signedNumber(roundTo(amount, maxDecimals), QLocale::FloatingPointShortest, 'f');
}

QString CurrencyFormatter::format(double amount) {
    const int places = decimalPlaces();
    return withCurrency(signedNumber(roundTo(amount, places), places, 'f'));
}

QString CurrencyFormatter::formatCompact(double amount) {
    const double magnitude = std::abs(amount);
    // The branch is chosen before rounding, so 999,950 shows as 1,000 thousands.
    if (magnitude >= 1'000'000)
        return withCurrency(
            trKey("common.millionShort", {{QStringLiteral("count"), formatNumber(amount / 1'000'000, 1)}}));
    if (magnitude >= 1'000)
        return withCurrency(
            trKey("common.thousandShort", {{QStringLiteral("count"), formatNumber(amount / 1'000, 1)}}));
    return withCurrency(formatNumber(amount, std::min(1, decimalPlaces())));
}

void CurrencyFormatter::onChange(QObject* receiver, std::function<void()> fn) {
    QObject::connect(&EffectiveSettings::instance(), &EffectiveSettings::moneyChanged, receiver, std::move(fn));
}
