#include "core/utils/vat.h"

#include <gtest/gtest.h>

#include <random>

namespace {

struct LineCase {
    const char* name;
    double price;
    double quantity;
    double rate;
    bool inclusive;
    int decimals;
    Vat::Amounts expected;
};

TEST(Vat, EachLineRoundsHalfAwayFromZero) {
    const LineCase cases[] = {
        // 1.005 is stored as 1.00499999…; the rule reads the decimal the user typed.
        {"a half cent up", 1.005, 1, 15, false, 2, {101, 15, 116}},
        {"the line amount rounds before its tax", 0.333, 3, 15, false, 2, {100, 15, 115}},
        {"a half of the tax goes up", 0.1, 1, 15, false, 2, {10, 2, 12}},
        {"inclusive: the tax is split off", 115, 1, 15, true, 2, {10000, 1500, 11500}},
        {"inclusive: a tiny price still carries tax", 0.05, 1, 15, true, 2, {4, 1, 5}},
        {"inclusive 14 %", 100, 1, 14, true, 2, {8772, 1228, 10000}},
        {"decimal quantity", 2.5, 1.75, 14, false, 2, {438, 61, 499}},
        {"negative rounds away from zero", -0.125, 1, 0, false, 2, {-13, 0, -13}},
        {"negative tax mirrors the positive", -0.1, 1, 15, false, 2, {-10, -2, -12}},
        {"three decimals", 1.0005, 1, 15, false, 3, {1001, 150, 1151}},
        {"no decimals", 2.5, 1, 14, true, 0, {3, 0, 3}},
    };
    for (const LineCase& c : cases) {
        const Vat::Result result = Vat::compute({{c.price, c.quantity}}, c.rate, c.inclusive, c.decimals);
        ASSERT_EQ(result.lines.size(), 1u) << c.name;
        EXPECT_EQ(result.lines[0], c.expected) << c.name;
        EXPECT_EQ(result.total, c.expected) << c.name;
    }
}

TEST(Vat, UnitsReadTheShortestDecimal) {
    EXPECT_EQ(Vat::toUnits(1.005, 2), 101);
    EXPECT_EQ(Vat::toUnits(2.675, 2), 268);
    EXPECT_EQ(Vat::toUnits(-2.675, 2), -268);
    EXPECT_EQ(Vat::toUnits(0.0049, 2), 0);
    EXPECT_DOUBLE_EQ(Vat::Result{}.money(1234), 12.34);
}

// The rule written again independently: prices in thousandths and quantities in
// thousandths are whole numbers, so each step is integer division with the remainder
// deciding the half.
long long roundedDivision(long long numerator, long long denominator) {
    const long long sign = numerator < 0 ? -1 : 1;
    const long long magnitude = numerator * sign;
    long long quotient = magnitude / denominator;
    if ((magnitude % denominator) * 2 >= denominator) ++quotient;
    return quotient * sign;
}

TEST(Vat, TenThousandRandomBasketsFollowTheRuleAndAddUpExactly) {
    std::mt19937_64 random(62);
    std::uniform_int_distribution<int> lineCount(1, 30);
    std::uniform_int_distribution<long long> priceMilli(1, 5'000'000);  // 0.001 … 5,000.000
    std::uniform_int_distribution<long long> quantityMilli(1, 50'000);  // 0.001 … 50.000
    std::uniform_int_distribution<int> coin(0, 1);
    for (int basket = 0; basket < 10'000; ++basket) {
        const bool inclusive = coin(random) == 1;
        const long long rate = coin(random) == 1 ? 15 : 14;
        std::vector<Vat::LineInput> lines;
        long long excluding = 0, vat = 0, including = 0;
        const int count = lineCount(random);
        for (int i = 0; i < count; ++i) {
            const long long price = priceMilli(random);
            const long long quantity =
                coin(random) == 1 ? quantityMilli(random) : 1000 * (1 + quantityMilli(random) % 9);
            lines.push_back({double(price) / 1000, double(quantity) / 1000});
            // price × quantity is in millionths; cents are 10,000 of them.
            const long long amount = roundedDivision(price * quantity, 10'000);
            const long long lineVat =
                inclusive ? roundedDivision(amount * rate, 100 + rate) : roundedDivision(amount * rate, 100);
            excluding += inclusive ? amount - lineVat : amount;
            vat += lineVat;
            including += inclusive ? amount : amount + lineVat;
        }
        const Vat::Result result = Vat::compute(lines, double(rate), inclusive, 2);
        ASSERT_EQ(result.total.excluding + result.total.vat, result.total.including) << basket;
        ASSERT_EQ(result.total.vat, vat) << basket;
        ASSERT_EQ(result.total.excluding, excluding) << basket;
        ASSERT_EQ(result.total.including, including) << basket;
        for (const Vat::Amounts& line : result.lines) ASSERT_EQ(line.excluding + line.vat, line.including) << basket;
    }
}

}  // namespace
