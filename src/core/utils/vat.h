#pragma once

#include <QtGlobal>

#include <vector>

// The one VAT rule every figure follows: the counter, the receipt and its QR code, the
// reports and the exports.
//
// Amounts follow the money rule (core/utils/money.h): exact integers of the currency's
// smallest unit, so a sum is exact and nothing drifts between the screen and the paper.
// 1. Each line's amount is Money::lineUnits: unit price × quantity rounded half away from
//    zero to the currency's decimals. It is the price's own basis: VAT included when prices include
//    VAT, else excluded.
// 2. Each line's VAT is rounded half away from zero the same way:
//    prices excluding VAT: vat = amount × rate / 100, including = amount + vat;
//    prices including VAT: vat = amount × rate / (100 + rate), excluding = amount − vat.
//    So on every line excluding + VAT = including exactly.
// 3. The totals are the sums of the rounded lines, so they add up exactly too.
// The rate is taken to hundredths of a percent; prices and quantities to 6 decimals.
// Negative amounts (a credit note's) round symmetrically.
namespace Vat {

struct LineInput {
    double unitPrice = 0;
    double quantity = 0;
};

struct Amounts {
    qint64 excluding = 0;
    qint64 vat = 0;
    qint64 including = 0;
    bool operator==(const Amounts&) const = default;
};

struct Result {
    int decimals = 2;
    std::vector<Amounts> lines;  // in the given order
    Amounts total;

    // An amount of smallest units as money (Money::fromUnits).
    double money(qint64 units) const;
};

// decimals is clamped to 0..6.
Result compute(const std::vector<LineInput>& lines, double ratePercent, bool pricesIncludeVat, int decimals);

// Money::toUnits, kept under the name the VAT figures' readers know.
qint64 toUnits(double value, int decimals);

}  // namespace Vat
