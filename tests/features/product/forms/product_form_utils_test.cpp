#include "features/product/presentation/widgets/product_form_utils.h"
#include "core/localization/locale_texts.h"
#include "core/localization/localization.h"
#include "core/utils/picture_files.h"
#include "core/widgets/custom_text_field.h"
#include "features/product/data/datasources/product_local_datasource.h"
#include "features/product/presentation/widgets/dynamic_characteristics_form.h"
#include "features/product/presentation/widgets/product_form_sections.h"
#include "support/scoped_settings.h"

#include <QDate>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace {

TEST(ProductFormUtils, NonNegativeRuleAcceptsBlanksAndNumbersAndNamesTheFault) {
    const QString invalid = trKey("numberInput.invalid");
    const QString negative = trKey("numberInput.negative");
    const QString tooLarge = trKey("numberInput.tooLarge");
    const QString decimals = trPlural("numberInput.tooManyDecimals", 3);
    const struct {
        std::optional<QString> text;
        std::optional<QString> error;
        std::optional<QString> stockError;
    } cases[] = {
        {std::nullopt, std::nullopt, std::nullopt},
        {QString(), std::nullopt, std::nullopt},
        {QStringLiteral("   "), std::nullopt, std::nullopt},
        {QStringLiteral("0"), std::nullopt, std::nullopt},
        {QStringLiteral("0.0"), std::nullopt, std::nullopt},
        {QStringLiteral(" 12.5 "), std::nullopt, std::nullopt},
        {QStringLiteral("12,5"), invalid, invalid},
        {QStringLiteral("abc"), invalid, invalid},
        {QStringLiteral("-1"), negative, negative},
        {QStringLiteral("nan"), invalid, invalid},
        {QStringLiteral("NaN"), invalid, invalid},
        {QStringLiteral("inf"), invalid, invalid},
        {QStringLiteral("-inf"), invalid, invalid},
        {QStringLiteral("infinity"), invalid, invalid},
        {QStringLiteral("1e3"), invalid, invalid},
        {QStringLiteral("0x10"), invalid, invalid},
        {QStringLiteral("2..5"), invalid, invalid},
        {QStringLiteral("999999999.99"), std::nullopt, std::nullopt},
        {QStringLiteral("1000000000"), tooLarge, tooLarge},
        {QStringLiteral("1e308"), invalid, invalid},
        {QStringLiteral("1.2345"), std::nullopt, decimals},
        {QStringLiteral("1.2340"), std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::string text = c.text.value_or("<none>").toStdString();
        EXPECT_EQ(nonNegativeValidator(c.text), c.error) << text;
        EXPECT_EQ(stockQuantityValidator(c.text), c.stockError) << text;
    }
}

TEST(ProductFormUtils, StockTextsSkuAndPictureNames) {
    EXPECT_EQ(formatStockDisplay(QStringLiteral("pcs"), 12), QStringLiteral("12 pcs"));
    EXPECT_EQ(formatStockDisplay(QStringLiteral("kg"), 2.5), QStringLiteral("2.50 kg"));
    EXPECT_EQ(formatStockDisplay(std::nullopt, 3.333), QStringLiteral("3.33"));
    EXPECT_EQ(formatStockDisplay(QString(), 7), QStringLiteral("7"));
    EXPECT_EQ(generatedSku(1'700'000'000'042), QStringLiteral("PRD-42"));
    EXPECT_EQ(generatedSku(1'700'000'000'000), QStringLiteral("PRD-0"));
    EXPECT_EQ(pictureCopyName(QStringLiteral("/a/b/lamp.png"), 1'715'950'000'123), QStringLiteral("1715950000123.png"));
    EXPECT_EQ(pictureCopyName(QStringLiteral("/a/b/lamp"), 5), QStringLiteral("5"));
    EXPECT_EQ(numberInputText(12.0), QStringLiteral("12"));
    EXPECT_EQ(numberInputText(12.5), QStringLiteral("12.5"));
    EXPECT_EQ(numberInputText(0.00001), QStringLiteral("0.00001"));  // never an exponent the fields refuse
    EXPECT_EQ(DynamicCharacteristicsForm::numberText(12), QStringLiteral("12.0"));
    EXPECT_EQ(DynamicCharacteristicsForm::dateText(QDate(2024, 5, 17)), QStringLiteral("2024-05-17T00:00:00.000"));
}

TEST(ProductFormUtils, LiveStockStatus) {
    const struct {
        double stock, min;
        StatusType expected;
    } cases[] = {{5, 10, StatusType::lowStock},  {5, 0, StatusType::inStock},    {0, 10, StatusType::outOfStock},
                 {0, 0, StatusType::outOfStock}, {10, 10, StatusType::lowStock}, {-1, 5, StatusType::lowStock},
                 {11, 10, StatusType::inStock}};
    for (const auto& c : cases) EXPECT_EQ(previewStockStatus(c.stock, c.min), c.expected) << c.stock << " " << c.min;
    EXPECT_EQ(parseNumberOrZero(QStringLiteral("inf")), 0);
    EXPECT_EQ(parseNumberOrZero(QStringLiteral("nan")), 0);
    EXPECT_EQ(parseNumberOrZero(QStringLiteral("99999999999")), 0);
    EXPECT_EQ(parseNumberOrZero(QStringLiteral(" 2.7 ")), 2.7);
}

TEST(ProductFormUtils, MarginBandsAndProfit) {
    QWidget owner;
    ProductFormFields fields(&owner);
    MarginCard card(&owner);
    const struct {
        const char* sell;
        const char* cost;
        QString margin;  // empty: no card
        int band;
        QString profit;
    } cases[] = {{"0", "1", {}, 0, {}},
                 {"", "1", {}, 0, {}},
                 {"abc", "1", {}, 0, {}},
                 {"50", "40", QStringLiteral("20%"), 1, QStringLiteral("E£ 10.00")},
                 {"50", "39.9", QStringLiteral("20%"), 2, QStringLiteral("E£ 10.10")},
                 {"10", "15", QStringLiteral("-50%"), 0, QStringLiteral("E£ -5.00")}};
    for (const auto& c : cases) {
        fields.sellingPrice->setText(QString::fromLatin1(c.sell));
        fields.costPrice->setText(QString::fromLatin1(c.cost));
        card.setValues(fields.marginPercent(), fields.sellExcludingVat(), fields.cost());
        EXPECT_EQ(card.marginText(), c.margin) << c.sell << " " << c.cost;
        if (c.margin.isEmpty()) continue;
        EXPECT_EQ(card.band(), c.band) << c.sell << " " << c.cost;
        EXPECT_EQ(card.profitText(), c.profit);
    }
    fields.name->setText(QStringLiteral("   "));
    EXPECT_FALSE(fields.name->validate());
    EXPECT_EQ(fields.name->errorText(), trKey("productForm.requiredError"));
}

// VAT is never profit: with prices that include it, the margin is figured on the price less
// its VAT, to the cent as the counter takes it out.
TEST(ProductFormUtils, MarginAndProfitLeaveTheVatOut) {
    QWidget owner;
    ProductFormFields fields(&owner);
    MarginCard card(&owner);
    ScopedSettings settings;
    const struct {
        bool enabled;
        double rate;
        bool inclusive;
        const char* sell;
        const char* cost;
    } cases[] = {{true, 15, true, "1.00", "0.60"}, {true, 15, false, "1.00", "0.60"}, {false, 15, true, "1.00", "0.60"},
                 {true, 14, true, "57.00", "30"},  {true, 15, true, "0.10", "0.05"},  {true, 5, true, "19.99", "12.5"}};
    for (const auto& c : cases) {
        settings.vat(c.enabled, c.rate, c.inclusive);
        fields.sellingPrice->setText(QString::fromLatin1(c.sell));
        fields.costPrice->setText(QString::fromLatin1(c.cost));
        card.setValues(fields.marginPercent(), fields.sellExcludingVat(), fields.cost());
        // The price's VAT rounded half away from zero to the cent.
        const double sell = std::stod(c.sell);
        const double cost = std::stod(c.cost);
        const double vat = c.enabled && c.inclusive ? std::round(sell * c.rate / (100 + c.rate) * 100) / 100 : 0;
        const double profit = sell - vat - cost;
        const std::string where = std::string(c.sell) + " " + c.cost + " " + std::to_string(c.rate);
        EXPECT_EQ(card.marginText(), QString::number(std::llround(profit / (sell - vat) * 100)) + QLatin1Char('%'))
            << where;
        EXPECT_EQ(card.profitText(), QStringLiteral("E£ ") + QString::number(profit, 'f', 2)) << where;
    }
    settings.vat(true, 15, true);
    fields.sellingPrice->setText(QStringLiteral("1.00"));
    fields.costPrice->setText(QStringLiteral("0.60"));
    card.setValues(fields.marginPercent(), fields.sellExcludingVat(), fields.cost());
    EXPECT_EQ(card.marginText(), QStringLiteral("31%"));  // not the 40 % of the price with its VAT
}

TEST(ProductFormUtils, PickerStartsEmptyForAnUnknownIdAndShowsTheNoticeOnlyWhenGiven) {
    ProductEntityDropdown withNotice(QStringLiteral("Unit"), {}, QStringLiteral("No units"), false);
    EXPECT_TRUE(withNotice.showsNotice());
    ProductEntityDropdown plain(QStringLiteral("Unit"), {}, std::nullopt, true);
    EXPECT_FALSE(plain.showsNotice());
    plain.setOptions({{1, QStringLiteral("Piece")}, {2, QStringLiteral("Kilogram")}}, 9);
    EXPECT_FALSE(plain.selectedId().has_value());
    EXPECT_FALSE(plain.validate());
    plain.setOptions({{1, QStringLiteral("Piece")}, {2, QStringLiteral("Kilogram")}}, 2);
    EXPECT_EQ(plain.selectedId(), 2);
}

TEST(ProductFormUtils, TwoColumnsFromSevenHundredFiftyWide) {
    ProductFormLayout layout(new QWidget(), new QWidget(), true);
    layout.resize(750, 600);
    layout.show();
    EXPECT_TRUE(layout.isTwoColumns());
    layout.resize(749, 600);
    EXPECT_FALSE(layout.isTwoColumns());
}

}  // namespace

TEST(ProductFormUtils, NextSkuFollowsTheCataloguesPattern) {
    const struct {
        QStringList skus;
        const char* next;
    } cases[] = {
        {{}, "PRD-0001"},
        {{QStringLiteral("no digits")}, "PRD-0001"},
        {{QStringLiteral("SKU-0041"), QStringLiteral("SKU-0007"), QStringLiteral("X9")}, "SKU-0042"},
        {{QStringLiteral("A-9"), QStringLiteral("A-10"), QStringLiteral("B-500")}, "A-11"},
        {{QStringLiteral("A-099"), QStringLiteral("A-1")}, "A-100"},  // as wide as the widest
        {{QStringLiteral(" T-7 "), QStringLiteral("T-8"), QStringLiteral("T-08")}, "T-09"},
        {{QStringLiteral("B-2"), QStringLiteral("A-5")}, "A-6"},  // a tie: the first prefix
    };
    for (const auto& c : cases)
        EXPECT_EQ(nextSkuInPattern(c.skus), QString::fromLatin1(c.next)) << c.skus.join(u',').toStdString();
}

// A till of a shop puts its code in front, so two tills never give one code: it continues its
// own codes, or before its first the catalogue's pattern, read without another till's code in
// front; a till that never joined (no code) is as above.
TEST(ProductFormUtils, NextSkuOfATillOfAShopCarriesItsCode) {
    const struct {
        QStringList skus;
        const char* till;
        const char* next;
    } cases[] = {
        {{}, "T2", "T2-PRD-0001"},
        {{QStringLiteral("SKU-0041"), QStringLiteral("SKU-0007")}, "T2", "T2-SKU-0042"},
        {{QStringLiteral("SKU-0041"), QStringLiteral("SKU-0007")}, "", "SKU-0042"},
        // Another till's codes outnumber the shop's: read without its code, the pattern stays.
        {{QStringLiteral("SKU-0041"), QStringLiteral("T1-SKU-0042"), QStringLiteral("T1-SKU-0043")},
         "T2",
         "T2-SKU-0044"},
        // Its own codes go on from their highest, whatever the shop's.
        {{QStringLiteral("T2-SKU-0001"), QStringLiteral("T2-SKU-0002"), QStringLiteral("SKU-0500")},
         "T2",
         "T2-SKU-0003"},
        // A code with its part that another till's product arrived with is passed over.
        {{QStringLiteral("T2-PRD-0001"), QStringLiteral(" T2-PRD-0002 "), QStringLiteral("T2-PRD-0003")},
         "T2",
         "T2-PRD-0004"},
        // A code of the shop's own kind with a first part of letters is no till's.
        {{QStringLiteral("AB-CD-0007"), QStringLiteral("AB-CD-0008")}, "T1", "T1-AB-CD-0009"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nextSkuInPattern(c.skus, QString::fromLatin1(c.till)), QString::fromLatin1(c.next))
            << c.till << ": " << c.skus.join(u',').toStdString();
}
