#pragma once

#include <QtGlobal>

// The one money rule every stored amount follows.
//
// An amount is a whole number of the currency's smallest units (cents at 2 decimals). A line
// is unit price × quantity computed exactly in integers and rounded once, half away from zero
// (negative amounts symmetrically); sums of such amounts are exact. An amount is written to a
// file as the double nearest its exact decimal, so 36.07 is stored as 36.07 and reads back
// through toUnits as the same units whatever a float's tail.
namespace Money {

// Unit prices are taken to this many decimals, and so are quantities: a scale's label
// carries up to six.
inline constexpr int kPriceDecimals = 6;
inline constexpr int kQuantityDecimals = 6;

// A currency's decimals, clamped to 0..6.
int decimalsOf(int decimals);

// value rounded half away from zero to whole smallest units, read from its decimal text to
// six decimals so that 1.005 is 1.005 and not the double just below it. NaN and infinity
// are 0.
qint64 toUnits(double value, int decimals);

// The double nearest units / 10^decimals.
double fromUnits(qint64 units, int decimals);

// value at the currency's decimals: fromUnits(toUnits(value)); NaN and infinity unchanged.
double rounded(double value, int decimals);

// value to kQuantityDecimals; NaN and infinity unchanged.
double quantity(double value);

// unitPrice × quantity in smallest units, each taken to six decimals, rounded once.
qint64 lineUnits(double unitPrice, double quantity, int decimals);

}  // namespace Money
