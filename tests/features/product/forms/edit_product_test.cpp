#include "product_form_fixture.h"

#include "core/dialogs/app_confirm_dialog.h"
#include "core/widgets/app_button.h"
#include "core/widgets/custom_text_field.h"
#include "features/product/presentation/edit_product/edit_product_cubit.h"
#include "features/product/presentation/edit_product/edit_product_form.h"
#include "features/product/presentation/edit_product/edit_product_screen.h"
#include "features/product/presentation/product_form_routes.h"
#include "features/product/presentation/shared/image_picker_widget.h"

#include <QPushButton>

namespace {

void settle() { TestEnv::waitUntil([] { return false; }, 50); }

class EditProductPage : public ProductFormFixture {
protected:
    EditProductPage() {
        insertProduct("p1", "Desk lamp", "LAMP-1", 1, 1, 7, 3, "2024-03-02 09:15:00.123");
        db.exec("UPDATE products SET selling_price = 12.0, cost_price = 7.5, note = 'Fragile' WHERE id = 'p1'");
    }
    ProductModel stored() {
        auto future = repository->getProducts();
        const auto products = TestEnv::wait(future);
        return *products.data().begin();
    }
    EditProductScreen* open() {
        route_.emplace(openEditProductPage(window_.get(), stored()));
        auto* page = topPage<EditProductScreen>();
        EXPECT_TRUE(TestEnv::waitUntil([page] {
            return !page->cubit()->state().categories.isEmpty() && !page->cubit()->state().isLoading;
        }));
        return page;
    }
    bool finish() { return TestEnv::wait(std::move(*route_)); }

    std::optional<QCoro::Task<bool>> route_;
};

TEST_F(EditProductPage, FillsTheFormAndLeavesWithoutAskingWhenNothingChanged) {
    EditProductScreen* page = open();
    EditProductForm* form = page->form();
    EXPECT_EQ(form->fields().sellingPrice->text(), QStringLiteral("12"));
    EXPECT_EQ(form->fields().costPrice->text(), QStringLiteral("7.5"));
    EXPECT_EQ(form->fields().note->text(), QStringLiteral("Fragile"));
    EXPECT_FALSE(form->imagePicker()->hasPreview());
    EXPECT_FALSE(form->isDirty());
    form->fields().note->setText(QStringLiteral("Fragile!"));
    EXPECT_TRUE(form->isDirty());
    form->fields().note->setText(QStringLiteral(" Fragile "));
    form->fields().sellingPrice->setText(QStringLiteral("12.0"));
    EXPECT_FALSE(form->isDirty());
    ProductCharacteristicValue value;  // characteristic values do not count as changes
    value.characteristicId = QStringLiteral("10");
    value.textVal = QStringLiteral("Red");
    page->cubit()->updateCharacteristicValue(value);
    EXPECT_FALSE(form->isDirty());
    form->handleClose();
    EXPECT_FALSE(finish());
    EXPECT_EQ(openConfirmDialog(), nullptr);
}

TEST_F(EditProductPage, AsksBeforeLeavingWithChanges) {
    EditProductScreen* page = open();
    page->form()->fields().name->setText(QStringLiteral("Floor lamp"));
    page->form()->handleClose();
    AppConfirmDialog* dialog = nullptr;
    ASSERT_TRUE(TestEnv::waitUntil([&] { return (dialog = openConfirmDialog()) != nullptr; }));
    dialog->cancelButton()->click();
    settle();
    EXPECT_EQ(rootNavigatorKey().currentPage(), page);
    page->form()->handleClose();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return (dialog = openConfirmDialog()) != nullptr; }));
    dialog->confirmButton()->click();
    EXPECT_FALSE(finish());
    EXPECT_EQ(db.scalar("SELECT name FROM products"), "Desk lamp");
}

TEST_F(EditProductPage, SavingKeepsStockAndCreationTimeAndStoresABlankedNoteAsNull) {
    EditProductScreen* page = open();
    EditProductForm* form = page->form();
    form->fields().name->setText(QStringLiteral("Floor lamp"));
    form->fields().note->setText(QStringLiteral("   "));
    form->basicInfo()->unitPicker()->choose(2);
    form->submit();
    EXPECT_TRUE(form->isSubmitting());
    EXPECT_FALSE(form->saveButton()->isEnabled());
    EXPECT_TRUE(finish());
    EXPECT_EQ(db.scalar("SELECT name || '|' || unit_id || '|' || current_stock || '|' || created_at || '|' || "
                        "IFNULL(note, 'NULL') FROM products WHERE id = 'p1'"),
              "Floor lamp|2|7.0|2024-03-02 09:15:00.123|NULL");
}

TEST_F(EditProductPage, DuplicateSkuKeepsThePageOpenAndAllowsAnotherSave) {
    insertProduct("p2", "Other", "TAKEN", 1, 1, 0, 0, "2024-01-01 10:00:00.000");
    EditProductScreen* page = open();
    EditProductForm* form = page->form();
    form->fields().sku->setText(QStringLiteral("TAKEN"));
    form->submit();
    ASSERT_TRUE(TestEnv::waitUntil([form] { return !form->isSubmitting(); }));
    EXPECT_EQ(db.scalar("SELECT sku FROM products WHERE id = 'p1'"), "LAMP-1");
    EXPECT_EQ(rootNavigatorKey().currentPage(), page);
    EXPECT_TRUE(form->saveButton()->isEnabled());
}

}  // namespace
