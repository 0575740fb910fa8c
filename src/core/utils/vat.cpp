#include "core/utils/vat.h"

#include <algorithm>
#include <cmath>

namespace Vat {
namespace {

using Wide = __int128;

Wide powerOfTen(int exponent) {
    Wide value = 1;
    for (int i = 0; i < exponent; ++i) value *= 10;
    return value;
}

// numerator / denominator rounded half away from zero; denominator > 0.
Wide divideRounded(Wide numerator, Wide denominator) {
    const Wide magnitude = numerator < 0 ? -numerator : numerator;
    const Wide quotient = (magnitude * 2 + denominator) / (denominator * 2);
    return numerator < 0 ? -quotient : quotient;
}

constexpr int kPriceDigits = 6;
constexpr int kQuantityDigits = 4;

}  // namespace

double Result::money(qint64 units) const { return double(units) / std::pow(10.0, decimals); }

qint64 toUnits(double value, int decimals) {
    decimals = std::clamp(decimals, 0, kPriceDigits);
    const Wide scaled = std::llround(value * 1e6);
    return qint64(divideRounded(scaled, powerOfTen(kPriceDigits - decimals)));
}

Result compute(const std::vector<LineInput>& lines, double ratePercent, bool pricesIncludeVat, int decimals) {
    Result result;
    result.decimals = std::clamp(decimals, 0, kPriceDigits);
    const Wide basisPoints = std::max<long long>(0, std::llround(ratePercent * 100));
    const Wide lineScale = powerOfTen(kPriceDigits + kQuantityDigits - result.decimals);
    result.lines.reserve(lines.size());
    for (const LineInput& line : lines) {
        const Wide price = std::llround(line.unitPrice * 1e6);
        const Wide quantity = std::llround(line.quantity * 1e4);
        const auto amount = qint64(divideRounded(price * quantity, lineScale));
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
