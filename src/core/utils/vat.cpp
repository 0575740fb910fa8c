#include "core/utils/vat.h"

#include "core/utils/money.h"

#include <algorithm>
#include <cmath>

namespace Vat {
namespace {

using Wide = __int128;

// numerator / denominator rounded half away from zero; denominator > 0.
Wide divideRounded(Wide numerator, Wide denominator) {
    const Wide magnitude = numerator < 0 ? -numerator : numerator;
    const Wide quotient = (magnitude * 2 + denominator) / (denominator * 2);
    return numerator < 0 ? -quotient : quotient;
}

}  // namespace

double Result::money(qint64 units) const { return Money::fromUnits(units, decimals); }

qint64 toUnits(double value, int decimals) { return Money::toUnits(value, decimals); }

Result compute(const std::vector<LineInput>& lines, double ratePercent, bool pricesIncludeVat, int decimals) {
    Result result;
    result.decimals = Money::decimalsOf(decimals);
    const Wide basisPoints = std::max<long long>(0, std::llround(ratePercent * 100));
    result.lines.reserve(lines.size());
    for (const LineInput& line : lines) {
        const qint64 amount = Money::lineUnits(line.unitPrice, line.quantity, result.decimals);
        Amounts figures;
        if (pricesIncludeVat) {
            figures.including = amount;
            figures.vat = qint64(divideRounded(Wide(amount) * basisPoints, 10000 + basisPoints));
            figures.excluding = amount - figures.vat;
        } else {
            figures.excluding = amount;
            figures.vat = qint64(divideRounded(Wide(amount) * basisPoints, 10000));
            figures.including = amount + figures.vat;
        }
        result.total.excluding += figures.excluding;
        result.total.vat += figures.vat;
        result.total.including += figures.including;
        result.lines.push_back(figures);
    }
    return result;
}

}  // namespace Vat
