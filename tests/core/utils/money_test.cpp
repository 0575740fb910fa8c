#include "core/utils/money.h"
#include "core/utils/sale_calculator.h"
#include "core/utils/scale_code.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// A stored amount is read by its decimal text, not by a float's tail, and written back as
// the double nearest its exact decimal.
TEST(Money, AmountsReadAndWriteAtTheCurrencysDecimals) {
    struct Case {
        double value;
        int decimals;
        qint64 units;
        double stored;
    };
    const Case cases[] = {
        {36.07000000000001, 2, 3607, 36.07},
        {4.709999999999999, 2, 471, 4.71},
        {1.005, 2, 101, 1.01},
        {-1.005, 2, -101, -1.01},
        {2.5, 0, 3, 3},
        {0.0005, 3, 1, 0.001},
        {999.989999888, 2, 99999, 999.99},
        {62541.002, 0, 62541, 62541},
        {1.23456789, 9, 1234568, 1.234568},
        {1e13, 2, 1'000'000'000'000'000, 1e13},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Money::toUnits(c.value, c.decimals), c.units) << c.value;
        EXPECT_EQ(Money::rounded(c.value, c.decimals), c.stored) << c.value;
    }
    EXPECT_EQ(Money::toUnits(std::numeric_limits<double>::quiet_NaN(), 2), 0);
    EXPECT_TRUE(std::isnan(Money::rounded(std::numeric_limits<double>::quiet_NaN(), 2)));
    EXPECT_TRUE(std::isinf(Money::rounded(std::numeric_limits<double>::infinity(), 2)));
}

// Quantities count to six decimals, as a scale's label may print them.
TEST(Money, LinesTakeQuantitiesToSixDecimals) {
    EXPECT_EQ(Money::lineUnits(450, 0.00045, 2), 20);    // 0.2025
    EXPECT_EQ(Money::lineUnits(1000, 0.0000015, 3), 2);  // 0.0015
    EXPECT_EQ(Money::lineUnits(0.125, 2, 2), 25);
    EXPECT_EQ(Money::lineUnits(0.125, 1, 2), 13);
    EXPECT_EQ(Money::lineUnits(-0.125, 1, 2), -13);
    EXPECT_EQ(Money::quantity(1.23456789), 1.234568);
}

// 2300770000452 under a pattern of 5 quantity decimals: 0.00045 at 450 comes to 0.20 on the
// line and in the sale's total alike.
TEST(Money, ScaleQuantityLabelLineIsTheSalesTotal) {
    ScaleCode::Pattern pattern;
    pattern.prefix = QStringLiteral("23");
    pattern.value = ScaleCode::Value::units;
    pattern.decimals = 5;
    const ScaleCode::Reading reading = ScaleCode::read(QStringLiteral("2300770000452"), {pattern});
    ASSERT_EQ(reading.status, ScaleCode::Reading::Status::read);
    const auto line = ScaleCode::lineOf(reading, 450, 2);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->quantity, 0.00045);
    EXPECT_EQ(Money::lineUnits(line->unitPrice, line->quantity, 2), 20);
    const SaleTotals totals = SaleCalculator::calculate({{line->unitPrice, line->quantity}}, false, 0, false, 2);
    EXPECT_EQ(totals.totalAmount, 0.2);
    const SaleTotals taxed = SaleCalculator::calculate({{line->unitPrice, line->quantity}}, true, 14, true, 2);
    EXPECT_EQ(taxed.totalAmount, 0.2);
}

// A whole-currency price on the label of a currency of three decimals comes to that price,
// even where the quantity it buys runs into thousands.
TEST(Money, WholeCurrencyPriceLabelsComeToTheirPrice) {
    struct Case {
        qint64 price;  // whole currency
        double unitPrice;
    };
    const Case cases[] = {{62541, 7}, {62541, 0.5}, {99999, 3}, {1, 0.007}, {12, 1999.999}, {62541, 123.456}};
    for (const Case& c : cases) {
        ScaleCode::Reading reading;
        reading.status = ScaleCode::Reading::Status::read;
        reading.value = ScaleCode::Value::price;
        reading.number = c.price;
        reading.decimals = 0;
        const auto line = ScaleCode::lineOf(reading, c.unitPrice, 3);
        ASSERT_TRUE(line) << c.price << " at " << c.unitPrice;
        EXPECT_EQ(Money::lineUnits(line->unitPrice, line->quantity, 3), c.price * 1000)
            << c.price << " at " << c.unitPrice;
        EXPECT_EQ(SaleCalculator::calculate({{line->unitPrice, line->quantity}}, false, 0, false, 3).totalAmount,
                  double(c.price))
            << c.price << " at " << c.unitPrice;
    }
}

}  // namespace
