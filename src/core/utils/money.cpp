#include "core/utils/money.h"

#include <algorithm>
#include <cmath>

namespace Money {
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

// value × 10^digits as a whole number, rounded half away from zero. Beyond what 64 bits
// hold at six decimals a double has no sixth decimal left to read, so the value is scaled
// straight to the digits asked. NaN, infinity and magnitudes no amount reaches are 0.
Wide scaled(double value, int digits) {
    constexpr double kExact = 9e18;
    if (!std::isfinite(value) || std::fabs(value) >= 1e30) return 0;
    const double micro = value * 1e6;
    if (std::fabs(micro) < kExact) return divideRounded(std::llround(micro), powerOfTen(6 - digits));
    return Wide(std::round(value * std::pow(10.0, digits)));
}

}  // namespace

int decimalsOf(int decimals) { return std::clamp(decimals, 0, kPriceDecimals); }

qint64 toUnits(double value, int decimals) { return qint64(scaled(value, decimalsOf(decimals))); }

double fromUnits(qint64 units, int decimals) {
    return double(units) / double(qint64(powerOfTen(decimalsOf(decimals))));
}

// What is not a number stays so, for the data layer's check before a write to refuse.
double rounded(double value, int decimals) {
    if (!std::isfinite(value)) return value;
    return fromUnits(toUnits(value, decimals), decimals);
}

double quantity(double value) {
    if (!std::isfinite(value)) return value;
    return double(qint64(scaled(value, kQuantityDecimals))) / double(qint64(powerOfTen(kQuantityDecimals)));
}

qint64 lineUnits(double unitPrice, double quantity, int decimals) {
    const Wide price = scaled(unitPrice, kPriceDecimals);
    const Wide units = scaled(quantity, kQuantityDecimals);
    return qint64(divideRounded(price * units, powerOfTen(kPriceDecimals + kQuantityDecimals - decimalsOf(decimals))));
}

}  // namespace Money
