#include "core/format/number_input.h"
#include "core/localization/localization.h"
#include "core/utils/stored_numbers.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

namespace {

using NumberInput::Problem;

TEST(NumberInput, ReadsOnlyPlainFiniteNumbersWithinTheLimit) {
    constexpr NumberInput::Rules money = NumberInput::kMoney;
    constexpr NumberInput::Rules quantity = NumberInput::kQuantity;
    constexpr NumberInput::Rules signedWhole{.allowNegative = true, .allowEmpty = true, .maxDecimals = 0};
    struct Case {
        const char* text;
        NumberInput::Rules rules;
        double value;
        std::optional<Problem> problem;
    };
    const Case cases[] = {
        {"12", money, 12, std::nullopt},
        {" 2.5 ", money, 2.5, std::nullopt},
        {".5", money, 0.5, std::nullopt},
        {"7.", money, 7, std::nullopt},
        {"+3", money, 3, std::nullopt},
        {"0", money, 0, std::nullopt},
        {"-0", money, 0, std::nullopt},
        {"000012.50", money, 12.5, std::nullopt},
        {"999999999.999", money, 999999999.999, std::nullopt},
        {"", money, 0, Problem::empty},
        {"   ", money, 0, Problem::empty},
        {"", signedWhole, 0, std::nullopt},
        {".", money, 0, Problem::invalid},
        {"-", money, 0, Problem::invalid},
        {"2..5", money, 0, Problem::invalid},
        {"1,5", money, 0, Problem::invalid},
        {"1 000", money, 0, Problem::invalid},
        {"nan", money, 0, Problem::invalid},
        {"NaN", money, 0, Problem::invalid},
        {"inf", money, 0, Problem::invalid},
        {"-Infinity", signedWhole, 0, Problem::invalid},
        {"1e3", money, 0, Problem::invalid},
        {"0x1A", money, 0, Problem::invalid},
        {"-1", money, 0, Problem::negative},
        {"-0.01", quantity, 0, Problem::negative},
        {"1000000000", money, 0, Problem::tooLarge},
        {"0001000000000", money, 0, Problem::tooLarge},
        {"99999999999", signedWhole, 0, Problem::tooLarge},
        {"9223372036854775807", signedWhole, 0, Problem::tooLarge},
        {"-9223372036854775808", signedWhole, 0, Problem::tooLarge},
        {"-999999999", signedWhole, -999999999, std::nullopt},
        {"1.5", signedWhole, 0, Problem::notWhole},
        {"1.0", signedWhole, 1, std::nullopt},
        {"1.234", quantity, 1.234, std::nullopt},
        {"1.2345", quantity, 0, Problem::tooManyDecimals},
        {"1.23400", quantity, 1.234, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const NumberInput::Result read = NumberInput::read(QString::fromLatin1(c.text), c.rules);
        EXPECT_EQ(read.problem, c.problem);
        EXPECT_EQ(read.value, c.value);
        if (read.value == 0) {
            EXPECT_FALSE(std::signbit(read.value));  // never "-0"
        }
    }
    // A text of many thousand digits is refused without converting it.
    EXPECT_EQ(NumberInput::read(QString(5000, QLatin1Char('9')), money).problem, Problem::tooLarge);
}

TEST(NumberInput, ReadsTheDigitsAndPointOfTheArabicLayout) {
    constexpr NumberInput::Rules signedWhole{.allowNegative = true, .maxDecimals = 0};
    struct Case {
        const char* text;
        NumberInput::Rules rules;
        double value;
        std::optional<Problem> problem;
    };
    const Case cases[] = {
        {"١٢٣", NumberInput::kMoney, 123, std::nullopt},
        {"٤٫٧٥", NumberInput::kMoney, 4.75, std::nullopt},
        {"۱۲۳۴٫۵", NumberInput::kMoney, 1234.5, std::nullopt},
        {"٫٥", NumberInput::kMoney, 0.5, std::nullopt},
        {"1٢.٣", NumberInput::kMoney, 12.3, std::nullopt},  // mixed as a layout switch leaves them
        {"٢٫٥٠٠", NumberInput::kQuantity, 2.5, std::nullopt},
        {"٢٫٥٠٠١", NumberInput::kQuantity, 0, Problem::tooManyDecimals},
        {"-٤٠", signedWhole, -40, std::nullopt},
        {"٤٫٥", signedWhole, 0, Problem::notWhole},
        {"١٬٠٠٠", NumberInput::kMoney, 0, Problem::invalid},  // the Arabic thousands separator
        {"٫", NumberInput::kMoney, 0, Problem::invalid},
        {"١٠٠٠٠٠٠٠٠٠", NumberInput::kMoney, 0, Problem::tooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const NumberInput::Result read = NumberInput::read(QString::fromUtf8(c.text), c.rules);
        EXPECT_EQ(read.problem, c.problem);
        EXPECT_EQ(read.value, c.value);
    }
}

TEST(NumberInput, MessagesAreTheFieldsTranslatedTexts) {
    constexpr NumberInput::Rules quantity = NumberInput::kQuantity;
    EXPECT_EQ(NumberInput::check(QStringLiteral("12"), quantity), std::nullopt);
    EXPECT_EQ(NumberInput::check(QString(), quantity), trKey("errors.required_field"));
    EXPECT_EQ(NumberInput::check(QStringLiteral("nan"), quantity), trKey("numberInput.invalid"));
    EXPECT_EQ(NumberInput::check(QStringLiteral("-2"), quantity), trKey("numberInput.negative"));
    EXPECT_EQ(NumberInput::check(QStringLiteral("1e99"), quantity), trKey("numberInput.invalid"));
    EXPECT_EQ(NumberInput::check(QStringLiteral("2000000000"), quantity), trKey("numberInput.tooLarge"));
    EXPECT_EQ(NumberInput::check(QStringLiteral("0.0001"), quantity), QStringLiteral("Use at most 3 decimal places"));
    EXPECT_EQ(NumberInput::check(QStringLiteral("0.5"), NumberInput::Rules{.maxDecimals = 0}),
              QStringLiteral("Enter a whole number"));
}

TEST(StoredNumbers, OnlyFiniteNumbersReachARow) {
    EXPECT_NO_THROW(StoredNumbers::requireFinite(-1e300, "cost_price"));
    EXPECT_THROW(StoredNumbers::requireFinite(std::numeric_limits<double>::infinity(), "cost_price"),
                 std::invalid_argument);
    nlohmann::ordered_json row;
    row["id"] = "s1";
    row["total_quantity"] = 3;
    row["subtotal"] = 2.5;
    EXPECT_NO_THROW(StoredNumbers::requireFinite(row));
    row["total_amount"] = std::numeric_limits<double>::quiet_NaN();
    try {
        StoredNumbers::requireFinite(row);
        ADD_FAILURE() << "NaN passed";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "total_amount is not a finite number.");
    }
}

}  // namespace
