#pragma once

#include <QString>

// A change of money (what an adjustment did to the stock's value): the amount as
// CurrencyFormatter writes it, with a plus before a rise where a fall has its minus
// ("E£ +12.50", "E£ -3.00", "E£ 0.00").
namespace MoneyChange {

QString format(double amount);

// A number with its sign in front ("-4.75"), kept as one left-to-right piece in a right-to-left
// text: the sign would otherwise be shown after the digits, or pull the currency mark over to
// the number's other side.
QString signedNumber(const QString& text);

}  // namespace MoneyChange
