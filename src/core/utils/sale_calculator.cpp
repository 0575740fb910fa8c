#include "core/utils/sale_calculator.h"

#include <algorithm>

SaleTotals SaleCalculator::calculate(const std::vector<Vat::LineInput>& lines, bool taxEnabled, double taxPercentage,
                                     bool pricesIncludeTax, int decimals) {
    SaleTotals totals;
    totals.taxEnabled = taxEnabled;
    totals.taxPercentage = taxEnabled ? taxPercentage : 0;
    const Vat::Result vat =
        Vat::compute(lines, taxEnabled ? std::max(taxPercentage, 0.0) : 0, pricesIncludeTax, decimals);
    const qint64 base = pricesIncludeTax ? vat.total.including : vat.total.excluding;
    totals.subtotal = std::max(vat.money(base), 0.0);
    totals.taxAmount = std::max(vat.money(vat.total.vat), 0.0);
    totals.totalAmount = std::max(vat.money(vat.total.including), 0.0);
    return totals;
}
