/*
 * Checks the full and the compact text of money amounts in English and Arabic. The formatter
 * follows the application-wide locale, which the fixture resets after each test.
 */
#include "core/localization/localization.h"
#include "core/utils/currency_formatter.h"

#include <gtest/gtest.h>

namespace {

class CurrencyFormatterTest : public ::testing::Test {
protected:
    // Runs even after a failed check, so Arabic cannot leak into the next test.
    void TearDown() override { Localization::instance().setLocale(QStringLiteral("en")); }
};

// Halves round away from zero, as -42.125 shows, and -0.001 loses its sign along with its digits.
TEST_F(CurrencyFormatterTest, FormatGroupsAndKeepsAtMostTwoDecimals) {
    const std::pair<double, const char*> cases[] = {
        {1234.5, "EGP 1,234.5"},     {1000, "EGP 1,000"},  {0.456, "EGP 0.46"},
        {12, "EGP 12"},              {0, "EGP 0"},         {-0.001, "EGP 0"},
        {-42.125, "EGP -42.13"},     {2.675, "EGP 2.68"},  {1234567.891, "EGP 1,234,567.89"},
    };
    for (const auto& [amount, expected] : cases)
        EXPECT_EQ(CurrencyFormatter::format(amount).toStdString(), expected) << amount;
}

// The unit is chosen before rounding: 999,950 is 999.95 thousands, which rounds to 1,000K and does
// not move up to 1M.
TEST_F(CurrencyFormatterTest, CompactFormUsesThousandsAndMillions) {
    const std::pair<double, const char*> cases[] = {
        {2'500'000, "EGP 2.5M"},  {999'950, "EGP 1,000K"}, {1'049.99, "EGP 1K"},
        {-1'500, "EGP -1.5K"},    {950, "EGP 950"},         {999.96, "EGP 1,000"},
        {12.34, "EGP 12.3"},      {-2'000'000, "EGP -2M"},  {1'250'000'000, "EGP 1,250M"},
    };
    for (const auto& [amount, expected] : cases)
        EXPECT_EQ(CurrencyFormatter::formatCompact(amount).toStdString(), expected) << amount;
}

TEST_F(CurrencyFormatterTest, ArabicUsesItsOwnDigitsAndTexts) {
    Localization::instance().setLocale(QStringLiteral("ar"));
    EXPECT_EQ(CurrencyFormatter::format(1234.5), QStringLiteral("١٬٢٣٤٫٥ ج.م"));
    EXPECT_EQ(CurrencyFormatter::formatCompact(2'500'000), QStringLiteral("٢٫٥ مليون ج.م"));
}

}  // namespace
