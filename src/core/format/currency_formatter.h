#pragma once

#include <QObject>
#include <QString>

#include <functional>

// Money amounts as display texts: the settings' currency symbol (its code when the symbol is
// empty) placed as the current language writes it ("common.currencyWithValue"), the number
// in that language's digits with the settings' decimal places.
class CurrencyFormatter {
public:
    // Grouped, exactly the settings' decimal places: 1234.5 -> "E£ 1,234.50".
    static QString format(double amount);
    // Thousands and millions shortened to one decimal ("common.thousandShort",
    // "common.millionShort"); smaller amounts with at most one decimal.
    static QString formatCompact(double amount);

    // The number alone, in the current language's digits and separators.
    static QString formatNumber(double amount, int maxDecimals);
    // A number text (or a mask) with the currency placed beside it.
    static QString withCurrency(const QString& numberText);
    // The symbol shown, or the code when the symbol is empty.
    static QString currencyMark();

    // Calls fn while receiver lives, whenever the currency or its decimals change.
    static void onChange(QObject* receiver, std::function<void()> fn);
};
