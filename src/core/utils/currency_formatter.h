#pragma once

#include <QString>

// Money amounts as display texts in the current language, placed into the translation
// "common.currencyWithValue" (which carries the currency). The settings' currency code,
// symbol and precision play no part.
class CurrencyFormatter {
public:
    // Grouped, at most two decimals, no trailing zeros: 1234.5 -> "1,234.5".
    static QString format(double amount);
    // Thousands and millions shortened to one decimal ("common.thousandShort",
    // "common.millionShort"); smaller amounts with at most one decimal.
    static QString formatCompact(double amount);

    // The number alone, in the current language's digits and separators.
    static QString formatNumber(double amount, int maxDecimals);
};
