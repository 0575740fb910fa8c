#pragma once

#include "core/utils/vat.h"

#include <vector>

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
    // The lines follow Vat::compute at the money's decimals: the subtotal is the sum of the
    // rounded line amounts (tax included when the prices include it), the tax the sum of the
    // lines' rounded tax, the total what the customer pays. With tax off there is no tax and
    // the total is the subtotal, so the lines shown add up to it.
    static SaleTotals calculate(const std::vector<Vat::LineInput>& lines, bool taxEnabled, double taxPercentage,
                                bool pricesIncludeTax, int decimals);
};
