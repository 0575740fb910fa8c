#include "core/utils/currency_formatter.h"

#include "core/localization/localization.h"

#include <QLocale>

#include <cmath>

namespace {

QLocale currentLocale() {
    return Localization::instance().locale() == QLatin1String("ar") ? QLocale(QLocale::Arabic)
                                                                    : QLocale(QLocale::English);
}

// Halves away from zero, as a till rounds.
double roundTo(double amount, int decimals) {
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(amount * scale) / scale;
    return rounded == 0.0 ? 0.0 : rounded;  // never "-0"
}

QString withCurrency(const QString& count) { return trKey("common.currencyWithValue", {{QStringLiteral("count"), count}}); }

}  // namespace

QString CurrencyFormatter::formatNumber(double amount, int maxDecimals) {
    return currentLocale().toString(roundTo(amount, maxDecimals), 'f', QLocale::FloatingPointShortest);
}

QString CurrencyFormatter::format(double amount) { return withCurrency(formatNumber(amount, 2)); }

QString CurrencyFormatter::formatCompact(double amount) {
    const double magnitude = std::abs(amount);
    // The branch is chosen before rounding, so 999,950 shows as 1,000 thousands.
    if (magnitude >= 1'000'000)
        return withCurrency(trKey("common.millionShort", {{QStringLiteral("count"), formatNumber(amount / 1'000'000, 1)}}));
    if (magnitude >= 1'000)
        return withCurrency(trKey("common.thousandShort", {{QStringLiteral("count"), formatNumber(amount / 1'000, 1)}}));
    return withCurrency(formatNumber(amount, 1));
}
