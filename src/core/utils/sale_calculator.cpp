#include "core/utils/sale_calculator.h"

#include <algorithm>

SaleTotals SaleCalculator::calculate(const std::vector<Vat::LineInput>& lines, bool taxEnabled, double taxPercentage,
                                     bool pricesIncludeTax, int decimals) {
    SaleTotals totals;
    if (!taxEnabled) {
        double subtotal = 0;
        for (const Vat::LineInput& line : lines) subtotal += line.unitPrice * line.quantity;
        totals.subtotal = std::max(subtotal, 0.0);
        totals.totalAmount = totals.subtotal;
        return totals;
    }
    totals.taxEnabled = true;
    totals.taxPercentage = taxPercentage;
    const Vat::Result vat = Vat::compute(lines, std::max(taxPercentage, 0.0), pricesIncludeTax, decimals);
    const qint64 base = pricesIncludeTax ? vat.total.including : vat.total.excluding;
    totals.subtotal = std::max(vat.money(base), 0.0);
    totals.taxAmount = std::max(vat.money(vat.total.vat), 0.0);
    totals.totalAmount = std::max(vat.money(vat.total.including), 0.0);
    return totals;
}
