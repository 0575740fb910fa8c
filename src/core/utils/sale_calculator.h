#pragma once

// The totals of a sale, as the point of sale stores them.
struct SaleTotals {
    double subtotal = 0;        // never negative
    double discountAmount = 0;  // always 0
    bool taxEnabled = false;
    double taxPercentage = 0;  // as given while tax is enabled, else 0
    double taxAmount = 0;
    double totalAmount = 0;  // what the customer pays

    bool operator==(const SaleTotals&) const = default;
};

class SaleCalculator {
public:
    // With pricesIncludeTax the prices already hold the tax: the total is the subtotal and
    // the tax is the part of it that is tax, subtotal * p / (100 + p). Otherwise the tax is
    // added on top. Nothing is rounded; display rounds.
    static SaleTotals calculate(double subtotal, bool taxEnabled, double taxPercentage, bool pricesIncludeTax = false);
};
