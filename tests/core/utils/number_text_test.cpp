#include "core/utils/number_text.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

// Stock of whole units reads "12", never "12.0"; fractions keep what they hold.
TEST(QuantityText, WholeUnitsWithoutAFraction) {
    const std::vector<std::pair<double, const char*>> cases{
        {12, "12"},       {0, "0"},
        {-3, "-3"},       {2.5, "2.5"},
        {0.125, "0.125"}, {1234567, "1234567"},
        {1e20, "1e+20"},  {std::numeric_limits<double>::infinity(), "inf"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(quantityText(value), QLatin1String(text)) << value;
}
