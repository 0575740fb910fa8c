#include "pos_fixture.h"

#include "core/state/effective_settings.h"
#include "core/utils/scale_code.h"
#include "core/utils/vat.h"
#include "support/scoped_settings.h"

#include <cmath>
#include <random>
#include <string>

namespace {

// Scale labels made here from GS1's rules, apart from the reader: each weighting worked out
// from the digit's product (its tens added or taken from its units), the EAN-13 check
// weighted from the right.
int weighted(int digit, int factor, int sign) {
    const int product = digit * factor;
    return ((product % 10 + sign * (product / 10)) % 10 + 10) % 10;
}

int priceCheck(const std::string& price) {
    const auto d = [&price](std::size_t i) { return price[i] - '0'; };
    if (price.size() == 4)
        return (3 * (weighted(d(0), 2, -1) + weighted(d(1), 2, -1) + weighted(d(2), 3, 0) + weighted(d(3), 5, -1))) %
               10;
    const int sum = weighted(d(0), 5, 1) + weighted(d(1), 2, -1) + weighted(d(2), 5, -1) + weighted(d(3), 5, 1) +
                    weighted(d(4), 2, -1);
    for (int digit = 0; digit < 10; ++digit)
        if ((sum + weighted(digit, 5, -1)) % 10 == 0) return digit;
    return -1;
}

int eanCheck(const std::string& twelve) {
    int sum = 0;
    for (std::size_t fromRight = 1; fromRight <= 12; ++fromRight)
        sum += (twelve[12 - fromRight] - '0') * (fromRight % 2 == 1 ? 3 : 1);
    return (10 - sum % 10) % 10;
}

std::string digits(long long value, int width) {
    std::string text = std::to_string(value);
    return std::string(std::size_t(width) - text.size(), '0') + text;
}

struct Layout {
    ScaleCode::Pattern pattern;
    std::vector<std::string> prefixes;
};

struct Item {
    const char* id;
    const char* code;  // as the product keeps it (barcode or SKU)
    bool asBarcode;
    double price;
};

}  // namespace

using ScaleLabelTest = PosFixture;

// A thousand labels over five layouts: weights in grams and in the product's unit, prices
// with and without their own check digit, each valid or with a wrong check digit, for
// products found by barcode or SKU (leading zeros or not) and for item codes nobody has.
TEST_F(ScaleLabelTest, AThousandLabelsReadToTheirProductAndQuantityOrAreRefused) {
    using Value = ScaleCode::Value;
    const std::vector<Layout> layouts{
        {{QStringLiteral("20-22"), 5, 5, Value::grams, 3, false}, {"20", "21", "22"}},
        {{QStringLiteral("23"), 5, 5, Value::units, 2, false}, {"23"}},
        {{QStringLiteral("24"), 4, 5, Value::price, 2, true}, {"24"}},
        {{QStringLiteral("25"), 5, 4, Value::price, 2, true}, {"25"}},
        {{QStringLiteral("26"), 5, 5, Value::price, 2, false}, {"26"}},
    };
    ScopedSettings restore;
    EffectiveSettingsValues values = EffectiveSettings::current();
    values.decimalPlaces = 2;
    values.scalePatterns.clear();
    for (const Layout& layout : layouts) values.scalePatterns.push_back(layout.pattern);
    EffectiveSettings::instance().set(values);

    const Item items[] = {
        {"tomato", "1234", true, 3.75},   {"beef", "00077", false, 450.0}, {"olives", "42", true, 36.0},
        {"cheese", "9876", false, 120.5}, {"bread", "0007", true, 0.99},   {"dates", "1", false, 7.25},
    };
    std::vector<PosProductPtr> products;
    for (const Item& item : items)
        products.push_back(product(item.id, item.id, item.price, std::nullopt, 0, item.asBarcode ? nullptr : item.code,
                                   item.asBarcode ? item.code : nullptr));
    auto cubit = makeCubit();
    cubit->setProducts(products);

    using Refusal = PosCubit::ScannedCode::Refusal;
    std::mt19937 random(20261217);
    const auto below = [&random](long long n) { return std::uniform_int_distribution<long long>(0, n - 1)(random); };
    int refused = 0, read = 0;
    for (int n = 0; n < 1000; ++n) {
        const Layout& layout = layouts[std::size_t(n) % layouts.size()];
        const ScaleCode::Pattern& p = layout.pattern;
        const std::string prefix = layout.prefixes[std::size_t(below(qsizetype(layout.prefixes.size())))];
        const bool unknown = below(10) == 0;
        const Item& item = items[std::size_t(below(std::size(items)))];
        const long long itemCode =
            unknown ? 99999 % static_cast<long long>(std::pow(10, p.itemDigits)) : std::stoll(item.code);
        const long long value = below(static_cast<long long>(std::pow(10, p.valueDigits)));
        const std::string valueText = digits(value, p.valueDigits);
        std::string body = prefix + digits(itemCode, p.itemDigits);
        // 0: valid; 1: a wrong EAN-13 check digit; 2: a wrong price check digit (EAN-13 right).
        const int fault = int(below(p.priceCheckDigit ? 3 : 2));
        if (p.priceCheckDigit) body += std::to_string((priceCheck(valueText) + (fault == 2 ? 1 : 0)) % 10);
        body += valueText;
        ASSERT_EQ(body.size(), 12u);
        const std::string code = body + std::to_string((eanCheck(body) + (fault == 1 ? 7 : 0)) % 10);
        SCOPED_TRACE(code);

        const PosCubit::ScannedCode scanned = cubit->findScannedCode(QString::fromStdString(code));
        if (fault == 1) {
            EXPECT_EQ(scanned.refusal, Refusal::checkDigit);
        } else if (fault == 2) {
            EXPECT_EQ(scanned.refusal, Refusal::priceCheckDigit);
        } else if (unknown) {
            EXPECT_EQ(scanned.refusal, Refusal::noItem);
            EXPECT_EQ(scanned.item.toStdString(), digits(itemCode, p.itemDigits));
        } else if (p.value != Value::price) {
            const double quantity = double(value) / std::pow(10.0, p.value == Value::grams ? 3 : p.decimals);
            if (value == 0) {
                EXPECT_EQ(scanned.refusal, Refusal::noQuantity);
            } else {
                EXPECT_EQ(scanned.refusal, Refusal::none);
                ASSERT_TRUE(scanned.product);
                EXPECT_EQ(scanned.product->productId.toStdString(), item.id);
                EXPECT_NEAR(scanned.quantity, quantity, 1e-9);
                EXPECT_FALSE(scanned.unitPrice);
            }
        } else {
            // The quantity the price buys, to grams, and a line that comes to the price.
            const double quantity = std::round(double(value) / 100.0 / item.price * 1000.0) / 1000.0;
            if (quantity == 0) {
                EXPECT_EQ(scanned.refusal, Refusal::noQuantity);
            } else {
                EXPECT_EQ(scanned.refusal, Refusal::none);
                ASSERT_TRUE(scanned.product);
                EXPECT_EQ(scanned.product->productId.toStdString(), item.id);
                EXPECT_NEAR(scanned.quantity, quantity, 1e-9);
                const double unitPrice = scanned.unitPrice.value_or(item.price);
                EXPECT_NEAR(unitPrice, item.price, item.price * 0.01 + 0.01);
                EXPECT_EQ(Vat::compute({{unitPrice, scanned.quantity}}, 0, false, 2).lines.front().excluding, value);
            }
        }
        (scanned.refusal == Refusal::none ? read : refused) += 1;
    }
    // Both kinds of outcome were met many times.
    EXPECT_GT(read, 400);
    EXPECT_GT(refused, 200);
}

// A product's own code wins over a label's reading, "N*" before a label is not a label, and a
// code no pattern reads is an unknown code as before.
TEST_F(ScaleLabelTest, AProductsOwnCodeComesFirst) {
    ScopedSettings restore;
    EffectiveSettingsValues values = EffectiveSettings::current();
    values.scalePatterns = {ScaleCode::Pattern{}};
    EffectiveSettings::instance().set(values);
    auto cubit = makeCubit();
    cubit->setProducts({product("own", "Own", 5, std::nullopt, 0, nullptr, "2000012000003"),
                        product("tomato", "Tomato", 4, std::nullopt, 0, "00012")});
    EXPECT_EQ(cubit->findScannedCode(QStringLiteral("2000012000003")).product->productId, QStringLiteral("own"));
    const auto weighed = cubit->findScannedCode(QStringLiteral("2000012012501"));
    ASSERT_TRUE(weighed.product);
    EXPECT_EQ(weighed.product->productId, QStringLiteral("tomato"));
    EXPECT_DOUBLE_EQ(weighed.quantity, 1.25);
    const auto times = cubit->findScannedCode(QStringLiteral("2*2000012012501"));
    EXPECT_FALSE(times.product);
    EXPECT_EQ(times.refusal, PosCubit::ScannedCode::Refusal::none);
    const auto other = cubit->findScannedCode(QStringLiteral("4006381333931"));
    EXPECT_FALSE(other.product);
    EXPECT_EQ(other.refusal, PosCubit::ScannedCode::Refusal::none);
}
