#include "core/utils/scale_code.h"
#include "core/utils/vat.h"

#include <gtest/gtest.h>

using ScaleCode::Fault;
using ScaleCode::Pattern;
using ScaleCode::Value;

// Price check digits as GS1's tables give them, and the EAN-13 check digit.
TEST(ScaleCode, CheckDigits) {
    EXPECT_EQ(ScaleCode::priceCheckDigit(u"1234"), 9);
    EXPECT_EQ(ScaleCode::priceCheckDigit(u"2875"), 9);
    EXPECT_EQ(ScaleCode::priceCheckDigit(u"14685"), 6);
    EXPECT_EQ(ScaleCode::priceCheckDigit(u"0000"), 0);
    EXPECT_EQ(ScaleCode::priceCheckDigit(u"123"), -1);
    EXPECT_EQ(ScaleCode::priceCheckDigit(u"12a4"), -1);
    EXPECT_EQ(ScaleCode::eanCheckDigit(u"400638133393"), 1);
    EXPECT_EQ(ScaleCode::eanCheckDigit(u"629104150021"), 3);
}

TEST(ScaleCode, PatternFaults) {
    const auto with = [](auto change) {
        Pattern p;
        change(p);
        return ScaleCode::fault(p);
    };
    EXPECT_EQ(with([](Pattern&) {}), Fault::none);
    EXPECT_EQ(with([](Pattern& p) { p.prefix = QStringLiteral("20-29"); }), Fault::none);
    EXPECT_EQ(with([](Pattern& p) { p.prefix = QStringLiteral("29-20"); }), Fault::prefix);
    EXPECT_EQ(with([](Pattern& p) { p.prefix = QStringLiteral("2-29"); }), Fault::prefix);
    EXPECT_EQ(with([](Pattern& p) { p.prefix = QStringLiteral("2x"); }), Fault::prefix);
    EXPECT_EQ(with([](Pattern& p) { p.prefix = QString(); }), Fault::prefix);
    EXPECT_EQ(with([](Pattern& p) { p.itemDigits = 6; }), Fault::length);
    EXPECT_EQ(with([](Pattern& p) { p.priceCheckDigit = true; }), Fault::length);
    EXPECT_EQ(with([](Pattern& p) {
                  p.priceCheckDigit = true;
                  p.valueDigits = 4;
              }),
              Fault::priceCheckDigit);
    EXPECT_EQ(with([](Pattern& p) {
                  p.value = Value::price;
                  p.priceCheckDigit = true;
                  p.valueDigits = 4;
                  p.decimals = 2;
              }),
              Fault::none);
    EXPECT_EQ(with([](Pattern& p) {
                  p.value = Value::price;
                  p.priceCheckDigit = true;
                  p.itemDigits = 7;
                  p.valueDigits = 2;
                  p.decimals = 2;
              }),
              Fault::priceCheckDigit);
    EXPECT_EQ(with([](Pattern& p) {
                  p.value = Value::units;
                  p.decimals = 7;
              }),
              Fault::decimals);
}

// The settings keep the patterns as text; what does not read is left out.
TEST(ScaleCode, PatternsAsText) {
    const std::vector<Pattern> patterns{
        Pattern{},
        Pattern{QStringLiteral("23-25"), 4, 5, Value::price, 2, true},
        Pattern{QStringLiteral("27"), 6, 4, Value::units, 1, false},
    };
    EXPECT_EQ(ScaleCode::fromText(ScaleCode::toText(patterns)), patterns);
    EXPECT_TRUE(ScaleCode::fromText(QString()).empty());
    EXPECT_TRUE(ScaleCode::fromText(QStringLiteral("not json")).empty());
    EXPECT_EQ(ScaleCode::fromText(QStringLiteral(R"([{"prefix":"20","itemDigits":5,"valueDigits":5,"value":"mass"},)"
                                                 R"({"prefix":"21","itemDigits":5,"valueDigits":5,"value":"grams"}])"))
                  .size(),
              1u);
}

// A price code's line comes to the price whatever the unit price: the quantity it buys to
// three decimals, and the unit price moved only where that quantity at it misses the price.
TEST(ScaleCode, PriceLinesComeToThePrice) {
    struct Case {
        qint64 cents;
        double unitPrice;
        double quantity;
        bool ownPrice;
    };
    const Case cases[] = {
        {1250, 36.0, 0.347, true}, {500, 10.0, 0.5, false}, {1999, 450.0, 0.044, true},
        {3, 450.0, 0.0, false},    {99, 0.99, 1.0, false},  {123456, 7.25, 170.284, false},
    };
    for (const Case& c : cases) {
        ScaleCode::Reading reading;
        reading.status = ScaleCode::Reading::Status::read;
        reading.value = Value::price;
        reading.number = c.cents;
        reading.decimals = 2;
        const auto line = ScaleCode::lineOf(reading, c.unitPrice, 2);
        if (c.quantity == 0) {
            EXPECT_FALSE(line) << c.cents;
            continue;
        }
        ASSERT_TRUE(line) << c.cents;
        EXPECT_DOUBLE_EQ(line->quantity, c.quantity) << c.cents;
        EXPECT_EQ(line->unitPrice != c.unitPrice, c.ownPrice) << c.cents;
        EXPECT_EQ(Vat::compute({{line->unitPrice, line->quantity}}, 0, false, 2).lines.front().excluding, c.cents)
            << c.cents;
    }
}

TEST(ScaleCode, SameItemIgnoresLeadingZeros) {
    EXPECT_TRUE(ScaleCode::sameItem(QStringLiteral("1234"), QStringLiteral("01234")));
    EXPECT_TRUE(ScaleCode::sameItem(QStringLiteral(" 01234 "), QStringLiteral("1234")));
    EXPECT_TRUE(ScaleCode::sameItem(QStringLiteral("0"), QStringLiteral("00000")));
    EXPECT_FALSE(ScaleCode::sameItem(QStringLiteral("12340"), QStringLiteral("01234")));
    EXPECT_FALSE(ScaleCode::sameItem(QStringLiteral("SKU-1"), QStringLiteral("00001")));
    EXPECT_FALSE(ScaleCode::sameItem(QString(), QStringLiteral("00000")));
}
