#include "core/utils/sale_calculator.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* name;
    double subtotal;
    bool taxEnabled;
    double rate;
    bool pricesIncludeTax;
    SaleTotals expected;
};

TEST(SaleCalculator, TotalsForTaxOnOffAndIncluded) {
    const Case cases[] = {
        {"tax added on top", 100, true, 14, false, {100, 0, true, 14, 14, 114}},
        {"tax off", 100, false, 14, false, {100, 0, false, 0, 0, 100}},
        {"tax off ignores inclusive prices", 100, false, 14, true, {100, 0, false, 0, 0, 100}},
        {"zero rate", 100, true, 0, false, {100, 0, true, 0, 0, 100}},
        {"negative rate is carried but adds nothing", 100, true, -5, false, {100, 0, true, -5, 0, 100}},
        {"negative subtotal", -20, true, 14, false, {0, 0, true, 14, 0, 0}},
        {"empty cart", 0, true, 14, true, {0, 0, true, 14, 0, 0}},
        {"prices include tax", 114, true, 14, true, {114, 0, true, 14, 14, 114}},
        {"inclusive with zero rate", 50, true, 0, true, {50, 0, true, 0, 0, 50}},
    };
    for (const Case& c : cases) {
        const SaleTotals totals = SaleCalculator::calculate(c.subtotal, c.taxEnabled, c.rate, c.pricesIncludeTax);
        EXPECT_DOUBLE_EQ(totals.subtotal, c.expected.subtotal) << c.name;
        EXPECT_EQ(totals.discountAmount, 0) << c.name;
        EXPECT_EQ(totals.taxEnabled, c.expected.taxEnabled) << c.name;
        EXPECT_DOUBLE_EQ(totals.taxPercentage, c.expected.taxPercentage) << c.name;
        EXPECT_DOUBLE_EQ(totals.taxAmount, c.expected.taxAmount) << c.name;
        EXPECT_DOUBLE_EQ(totals.totalAmount, c.expected.totalAmount) << c.name;
    }
}

TEST(SaleCalculator, NothingIsRounded) {
    EXPECT_DOUBLE_EQ(SaleCalculator::calculate(33.33, true, 14).taxAmount, 33.33 * 14 / 100);  // 4.6662, not 4.67
    const SaleTotals inclusive = SaleCalculator::calculate(100, true, 14, true);
    EXPECT_DOUBLE_EQ(inclusive.taxAmount, 1400.0 / 114);
    EXPECT_DOUBLE_EQ(inclusive.totalAmount, 100);
    // What the customer pays, less the tax in it, taxed again gives back the price.
    EXPECT_NEAR((inclusive.totalAmount - inclusive.taxAmount) * 1.14, 100, 1e-9);
}

}  // namespace
