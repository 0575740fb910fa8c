/*
 * Checks sale totals with tax off, added on top, or already included in the prices. Amounts are
 * rounded line by line and then summed, so the total agrees with the lines as shown.
 */
#include "core/utils/sale_calculator.h"

#include <gtest/gtest.h>

namespace {

// One table row: the arguments for the calculator and the totals expected from them.
struct Case {
    const char* name;
    std::vector<Vat::LineInput> lines;
    bool taxEnabled;
    double rate;
    bool pricesIncludeTax;
    // Filled in the order subtotal, discount, tax switch, tax rate, tax amount, total.
    SaleTotals expected;
};

// With inclusive prices the subtotal stays as entered and the tax is taken out of it: 57 × 2 = 114
// holds 114 × 14 / 114 = 14 of tax, and the total remains 114.
TEST(SaleCalculator, TotalsForTaxOnOffAndIncluded) {
    const Case cases[] = {
        {"tax added on top", {{100, 1}}, true, 14, false, {100, 0, true, 14, 14, 114}},
        {"tax off", {{100, 1}}, false, 14, false, {100, 0, false, 0, 0, 100}},
        {"tax off ignores inclusive prices", {{100, 1}}, false, 14, true, {100, 0, false, 0, 0, 100}},
        {"zero rate", {{100, 1}}, true, 0, false, {100, 0, true, 0, 0, 100}},
        {"negative rate is carried but adds nothing", {{100, 1}}, true, -5, false, {100, 0, true, -5, 0, 100}},
        {"empty cart", {}, true, 14, true, {0, 0, true, 14, 0, 0}},
        {"prices include tax", {{57, 2}}, true, 14, true, {114, 0, true, 14, 14, 114}},
        {"inclusive with zero rate", {{25, 2}}, true, 0, true, {50, 0, true, 0, 0, 50}},
        // Per line: 4.6662 → 4.67 twice, not 9.3324 → 9.33 once.
        {"each line's tax is rounded", {{33.33, 1}, {33.33, 1}}, true, 14, false, {66.66, 0, true, 14, 9.34, 76.0}},
        // 100 × 14 / 114 = 12.2807… → 12.28; what is left is 87.72 excluding tax.
        {"inclusive tax is rounded", {{100, 1}}, true, 14, true, {100, 0, true, 14, 12.28, 100}},
    };
    for (const Case& c : cases) {
        // The last argument is the number of decimals to round to.
        const SaleTotals totals = SaleCalculator::calculate(c.lines, c.taxEnabled, c.rate, c.pricesIncludeTax, 2);
        EXPECT_DOUBLE_EQ(totals.subtotal, c.expected.subtotal) << c.name;
        EXPECT_EQ(totals.discountAmount, 0) << c.name;
        EXPECT_EQ(totals.taxEnabled, c.expected.taxEnabled) << c.name;
        EXPECT_DOUBLE_EQ(totals.taxPercentage, c.expected.taxPercentage) << c.name;
        EXPECT_DOUBLE_EQ(totals.taxAmount, c.expected.taxAmount) << c.name;
        EXPECT_DOUBLE_EQ(totals.totalAmount, c.expected.totalAmount) << c.name;
    }
}

// Lines 3.7533 → 3.75 and 0.99332 → 0.99 add up to 4.74, not 4.74662 → 4.75.
TEST(SaleCalculator, WithTaxOffTheTotalIsTheSumOfTheRoundedLines) {
    const SaleTotals totals = SaleCalculator::calculate({{1.2511, 3}, {0.24833, 4}}, false, 14, false, 2);
    EXPECT_EQ(totals.subtotal, 4.74);
    EXPECT_EQ(totals.totalAmount, 4.74);
    EXPECT_EQ(totals.taxAmount, 0);
    // The line is rounded, not the unit price: 0.3333 × 3 = 0.9999 gives 1 at two, three and no
    // decimals, while a price first cut to 0.33 would give 0.99.
    EXPECT_EQ(SaleCalculator::calculate({{0.3333, 3}}, false, 14, false, 2).totalAmount, 1.0);
    EXPECT_EQ(SaleCalculator::calculate({{0.3333, 3}}, false, 14, false, 3).totalAmount, 1.0);
    EXPECT_EQ(SaleCalculator::calculate({{0.3333, 3}}, false, 14, false, 0).totalAmount, 1.0);
}

}  // namespace
