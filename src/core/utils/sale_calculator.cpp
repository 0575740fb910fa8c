#include "core/utils/sale_calculator.h"

#include <algorithm>

SaleTotals SaleCalculator::calculate(double subtotal, bool taxEnabled, double taxPercentage, bool pricesIncludeTax) {
    SaleTotals totals;
    totals.subtotal = std::max(subtotal, 0.0);
    totals.discountAmount = 0;
    const double taxable = std::max(totals.subtotal - totals.discountAmount, 0.0);
    if (!taxEnabled) {
        totals.totalAmount = taxable;
        return totals;
    }
    totals.taxEnabled = true;
    totals.taxPercentage = taxPercentage;
    if (taxPercentage > 0) {
        if (pricesIncludeTax) {
            totals.taxAmount = taxable * taxPercentage / (100 + taxPercentage);
            totals.totalAmount = taxable;
        } else {
            totals.taxAmount = taxable * taxPercentage / 100;
            totals.totalAmount = taxable + totals.taxAmount;
        }
    } else {
        totals.totalAmount = taxable;
    }
    totals.totalAmount = std::max(totals.totalAmount, 0.0);
    return totals;
}
