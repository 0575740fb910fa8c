// The derived texts of the product details and the product picker.

#include "products_page_fixture.h"

#include "features/product/presentation/products/cubit/product_cubit.h"
#include "features/product/presentation/products/widgets/product_characteristic_chips.h"
#include "features/product/presentation/products/widgets/product_details_dialog.h"
#include "features/product/presentation/widgets/product_selector.h"
#include "support/test_env.h"

#include <QAbstractButton>

namespace {

TEST(ProductDetailsTexts, PricesStockMarginAndDates) {
    EXPECT_EQ(formatProductPrice(1234.5), "E£ 1,234.50");
    EXPECT_EQ(formatProductPrice(12), "E£ 12.00");
    EXPECT_EQ(formatProductPrice(0.125), "E£ 0.13");
    EXPECT_EQ(formatStockDisplay(QString("kg"), 12), "12 kg");
    EXPECT_EQ(formatStockDisplay(QString("kg"), 2.5), "2.50 kg");
    EXPECT_EQ(formatStockDisplay(std::nullopt, 7), "7");

    ProductModel p;
    p.sellingPrice = 0;
    EXPECT_FALSE(ProductDetailsDialog::marginOf(p));
    p.sellingPrice = 100;
    p.costPrice = 120;
    EXPECT_DOUBLE_EQ(*ProductDetailsDialog::marginOf(p), -20.0);
    p.updatedAt = QString("2025-03-01 14:05:09.120");
    EXPECT_EQ(ProductDetailsDialog::updatedDateOf(p), QString("2025-03-01"));
    p.updatedAt = QString();
    EXPECT_FALSE(ProductDetailsDialog::updatedDateOf(p));

    EXPECT_EQ(ProductDetailsDialog::footerStatText({3, 2, 1}), QString::fromUtf8("3 Characteristics · 2 Filled · 1 Missing"));
    EXPECT_EQ(ProductDetailsDialog::footerStatText({3, 3, 0}), QString::fromUtf8("3 Characteristics · 3 Filled"));
    EXPECT_EQ(productStatusLabel(StatusType::lowStock), "Low Stock");
    EXPECT_EQ(productStatusLabel(StatusType::pending), "Inactive");
}

TEST(ProductDetailsTexts, TheDialogLeavesOutWhatTheProductLacks) {
    ProductModel p;
    p.id = "p1";
    p.name = "Tea";
    p.sku = "T-1";
    p.note = QString("   ");
    p.sellingPrice = 100;
    p.costPrice = 120;
    ProductDetailsDialog dialog(ProductDetailsDialog::Data{p, {}, {}, {}});
    const QStringList texts = dialog.shownTexts();
    EXPECT_FALSE(texts.contains("Barcode"));
    EXPECT_FALSE(texts.contains("Notes"));
    EXPECT_TRUE(texts.contains("-20.0%"));
    EXPECT_TRUE(texts.contains("No characteristics assigned to this category."));
    EXPECT_EQ(texts.count(QString::fromUtf8("—")), 2);  // category and unit
}

class ProductChips : public ProductsPageFixture {};

TEST_F(ProductChips, RequiredFirstAtMostThreeAndOneCategoryLoad) {
    seedProducts(2);
    addCharacteristic("c1", "A", "text", 1, 0, 0);
    addCharacteristic("c2", "B", "text", 1, 0, 1);
    addCharacteristic("c3", "C", "text", 1, 1, 2);
    addCharacteristic("c4", "D", "text", 1, 0, 3);
    addCharacteristic("c5", "E", "boolean", 1, 0, 4);
    for (const char* c : {"c1", "c2", "c3", "c4"})
        db.exec(std::string("INSERT INTO product_characteristic_values (id, product_id, characteristic_id, text_val) "
                            "VALUES ('p01") + c + "', 'p01', '" + c + "', 'v" + c + "')");
    ProductCharacteristicChips first(1, "p01");
    ProductCharacteristicChips second(1, "p03");
    TestEnv::waitUntil([&] { return first.isLoaded() && second.isLoaded(); });
    EXPECT_EQ(first.chipTexts(), (QStringList{"vc3", "vc1", "vc2"}));
    EXPECT_EQ(second.chipCount(), 0);
    EXPECT_TRUE(second.isHidden());
    EXPECT_EQ(ProductCharacteristicChips::categoryLoadCount(), 1);
}

TEST_F(ProductChips, ThePickerFollowsTheListStateAndOffersEveryProduct) {
    seedProducts(3);
    insertProduct("x", "Loose tea", "", 2, 1, 1, 0, "2025-01-01 09:00:00.000");
    auto cubit = std::make_shared<ProductCubit>(repository);
    std::optional<ProductRefHandle> chosen;
    ProductSelector selector(cubit, std::nullopt, [&](const std::optional<ProductRefHandle>& ref) { chosen = ref; });
    auto loading = cubit->getProducts();
    // While the list loads (unless the worker already answered) the picker shows no choices.
    if (std::holds_alternative<ProductLoading>(cubit->state())) {
        EXPECT_NE(selector.dropdown(), selector.currentView());
    }
    TestEnv::wait(std::move(loading));
    cubit->filterByCategory(1, QString("Drinks"));
    ASSERT_EQ(selector.currentView(), selector.dropdown());
    EXPECT_EQ(selector.dropdown()->itemCount(), 4);  // filters do not apply
    const auto found = selector.dropdown()->filtered("p01 sku");
    ASSERT_EQ(found.size(), 1u);  // across the end of the name and the start of the SKU
    EXPECT_EQ(selector.dropdown()->itemSubtitle(found[0]), "SKU-01");
    const auto loose = selector.dropdown()->filtered("loose");
    ASSERT_EQ(loose.size(), 1u);
    EXPECT_EQ(selector.dropdown()->itemSubtitle(loose[0]), "");
}

}  // namespace
