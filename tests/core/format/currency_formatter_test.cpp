#include "core/format/currency_formatter.h"
#include "core/format/money_change.h"
#include "core/localization/localization.h"
#include "core/state/effective_settings.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

constexpr QChar kLeftToRightMark(0x200E);

class CurrencyFormatterTest : public ::testing::Test {
protected:
    void TearDown() override {
        Localization::instance().setLocale(QStringLiteral("en"));
        EffectiveSettings::instance().set({});
    }
    static void useCurrency(const QString& code, const QString& symbol, int places) {
        EffectiveSettingsValues values;
        values.currencyCode = code;
        values.currencySymbol = symbol;
        values.decimalPlaces = places;
        EffectiveSettings::instance().set(values);
    }
};

TEST_F(CurrencyFormatterTest, FormatGroupsWithTheSettingsDecimalPlaces) {
    const std::pair<double, const char*> cases[] = {
        {1234.5, "E£ 1,234.50"}, {1000, "E£ 1,000.00"}, {0.456, "E£ 0.46"},
        {12, "E£ 12.00"},        {0, "E£ 0.00"},        {-0.001, "E£ 0.00"},
        {-42.125, "E£ -42.13"},  {2.675, "E£ 2.68"},    {1234567.891, "E£ 1,234,567.89"},
    };
    for (const auto& [amount, expected] : cases)
        EXPECT_EQ(CurrencyFormatter::format(amount).toStdString(), expected) << amount;
}

TEST_F(CurrencyFormatterTest, CurrencyAndPlacesFollowTheSettings) {
    struct Case {
        const char* code;
        const char* symbol;
        int places;
        double amount;
        const char* english;
        const char* arabic;
    };
    const Case cases[] = {
        {"USD", "$", 0, 1234.5, "$ 1,235", "1,235 $"},
        {"EUR", "€", 1, 1234.56, "€ 1,234.6", "1,234.6 €"},
        {"SAR", "", 3, 2.5, "SAR 2.500", "2.500 SAR"},  // no symbol: the code
        {"AED", "  ", 2, 7, "AED 7.00", "7.00 AED"},
    };
    for (const Case& c : cases) {
        useCurrency(QString::fromUtf8(c.code), QString::fromUtf8(c.symbol), c.places);
        Localization::instance().setLocale(QStringLiteral("en"));
        EXPECT_EQ(CurrencyFormatter::format(c.amount), QString::fromUtf8(c.english)) << c.code;
        Localization::instance().setLocale(QStringLiteral("ar"));
        EXPECT_EQ(CurrencyFormatter::format(c.amount), QString::fromUtf8(c.arabic)) << c.code;
    }
}

TEST_F(CurrencyFormatterTest, ARightToLeftSymbolStaysBeforeTheNumberInEnglish) {
    useCurrency(QStringLiteral("SAR"), QStringLiteral("ر.س"), 3);
    EXPECT_EQ(CurrencyFormatter::format(1234.5),
              QStringLiteral("ر.س") + kLeftToRightMark + QStringLiteral(" 1,234.500"));
    Localization::instance().setLocale(QStringLiteral("ar"));
    EXPECT_EQ(CurrencyFormatter::format(1234.5), QStringLiteral("1,234.500 ر.س"));
}

TEST_F(CurrencyFormatterTest, ANegativeAmountKeepsTheMarkWherePositivesHaveItAndItsMinusBeforeTheNumber) {
    // In Arabic the signed number is a left-to-right isolate, so it reads "-4.75" whole.
    const QString lri(QChar(0x2066));
    const QString pdi(QChar(0x2069));
    const QString lrm(kLeftToRightMark);
    struct Case {
        const char* code;
        const char* symbol;
        int places;
        double amount;
        QString english;
        QString arabic;
    };
    const Case cases[] = {
        {"EGP", "E£", 2, 4.75, "E£ 4.75", "4.75 E£" + lrm},
        {"EGP", "E£", 2, -4.75, "E£ -4.75", lri + "-4.75" + pdi + " E£" + lrm},
        {"EGP", "E£", 2, 0, "E£ 0.00", "0.00 E£" + lrm},
        {"EGP", "E£", 2, -0.004, "E£ 0.00", "0.00 E£" + lrm},  // rounds to no amount: no sign
        {"SAR", "ر.س", 2, 4.95, "ر.س" + lrm + " 4.95", "4.95 ر.س"},
        {"SAR", "ر.س", 2, -4.95, "ر.س" + lrm + " -4.95", lri + "-4.95" + pdi + " ر.س"},
        {"SAR", "ر.س", 2, 0, "ر.س" + lrm + " 0.00", "0.00 ر.س"},
        {"USD", "$", 2, 1234.5, "$ 1,234.50", "1,234.50 $"},
        {"USD", "$", 2, -1234.5, "$ -1,234.50", lri + "-1,234.50" + pdi + " $"},
        {"USD", "$", 2, 0, "$ 0.00", "0.00 $"},
        {"KWD", "", 3, 12.3456, "KWD 12.346", "12.346 KWD"},
        {"KWD", "", 3, -12.3456, "KWD -12.346", lri + "-12.346" + pdi + " KWD"},
        {"KWD", "", 3, 0, "KWD 0.000", "0.000 KWD"},
    };
    for (const Case& c : cases) {
        useCurrency(QString::fromUtf8(c.code), QString::fromUtf8(c.symbol), c.places);
        Localization::instance().setLocale(QStringLiteral("en"));
        EXPECT_EQ(CurrencyFormatter::format(c.amount), c.english) << c.code << ' ' << c.amount;
        Localization::instance().setLocale(QStringLiteral("ar"));
        EXPECT_EQ(CurrencyFormatter::format(c.amount), c.arabic) << c.code << ' ' << c.amount;
    }
    // A change carries its plus too, in the same place.
    useCurrency(QStringLiteral("SAR"), QStringLiteral("ر.س"), 2);
    const std::tuple<double, QString, QString> changes[] = {
        {12.5, "ر.س" + lrm + " +12.50", lri + "+12.50" + pdi + " ر.س"},
        {-3, "ر.س" + lrm + " -3.00", lri + "-3.00" + pdi + " ر.س"},
        {0.001, "ر.س" + lrm + " 0.00", "0.00 ر.س"},
    };
    for (const auto& [amount, english, arabic] : changes) {
        Localization::instance().setLocale(QStringLiteral("en"));
        EXPECT_EQ(MoneyChange::format(amount), english) << amount;
        Localization::instance().setLocale(QStringLiteral("ar"));
        EXPECT_EQ(MoneyChange::format(amount), arabic) << amount;
    }
    // The short form signs its number alike.
    useCurrency(QStringLiteral("EGP"), QStringLiteral("E£"), 2);
    EXPECT_EQ(CurrencyFormatter::formatCompact(-1'500),
              lri + QStringLiteral("-1.5") + pdi + QStringLiteral(" ألف E£") + lrm);
}

TEST_F(CurrencyFormatterTest, CompactFormUsesThousandsAndMillions) {
    const std::pair<double, const char*> cases[] = {
        {2'500'000, "E£ 2.5M"}, {999'950, "E£ 1,000K"}, {1'049.99, "E£ 1K"},
        {-1'500, "E£ -1.5K"},   {950, "E£ 950"},        {999.96, "E£ 1,000"},
        {12.34, "E£ 12.3"},     {-2'000'000, "E£ -2M"}, {1'250'000'000, "E£ 1,250M"},
    };
    for (const auto& [amount, expected] : cases)
        EXPECT_EQ(CurrencyFormatter::formatCompact(amount).toStdString(), expected) << amount;
    // Without decimal places the short form has none either.
    useCurrency(QStringLiteral("EGP"), QStringLiteral("E£"), 0);
    EXPECT_EQ(CurrencyFormatter::formatCompact(12.34), QStringLiteral("E£ 12"));
}

TEST_F(CurrencyFormatterTest, ArabicUsesItsOwnDigitsAndPlacesTheSymbolAfter) {
    Localization::instance().setLocale(QStringLiteral("ar"));
    // "E£" keeps its order after the number: a left-to-right mark closes it.
    EXPECT_EQ(CurrencyFormatter::format(1234.5), QStringLiteral("1,234.50 E£") + kLeftToRightMark);
    EXPECT_EQ(CurrencyFormatter::formatCompact(2'500'000), QStringLiteral("2.5 مليون E£") + kLeftToRightMark);
}

TEST_F(CurrencyFormatterTest, OnlyAMoneyChangeTellsTheListeners) {
    QObject receiver;
    int calls = 0;
    CurrencyFormatter::onChange(&receiver, [&calls] { ++calls; });
    EffectiveSettingsValues values;
    values.largeText = true;
    EffectiveSettings::instance().set(values);
    EXPECT_EQ(calls, 0);
    values.decimalPlaces = 3;
    EffectiveSettings::instance().set(values);
    EXPECT_EQ(calls, 1);
    values.currencySymbol = QStringLiteral("ر.س");
    EffectiveSettings::instance().set(values);
    EffectiveSettings::instance().set(values);  // the same again
    EXPECT_EQ(calls, 2);
}

}  // namespace
