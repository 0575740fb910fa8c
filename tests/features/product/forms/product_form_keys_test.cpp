// The product form from the keyboard: it opens in the name; Ctrl+S saves, and so does Return
// in a single-line field, but not in the note (a new line) nor after a scanned barcode.
#include "product_form_fixture.h"
#include "support/scanner_keys.h"

#include "core/widgets/app_input_field.h"
#include "core/widgets/custom_text_field.h"
#include "core/widgets/scan_keys.h"
#include "features/product/presentation/cubit/add_product_cubit.h"
#include "features/product/presentation/cubit/edit_product_cubit.h"
#include "features/product/presentation/screens/add_product_screen.h"
#include "features/product/presentation/screens/edit_product_screen.h"
#include "features/product/presentation/widgets/add_product_form.h"
#include "features/product/presentation/widgets/edit_product_form.h"
#include "features/product/presentation/widgets/product_form_routes.h"
#include "features/product/presentation/widgets/product_form_sections.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace {

class ProductFormKeys : public ProductFormFixture {
protected:
    AddProductScreen* open() {
        route_.emplace(openAddProductPage(window_.get()));
        auto* page = topPage<AddProductScreen>();
        EXPECT_TRUE(TestEnv::waitUntil([page] { return !page->cubit()->state().categories.isEmpty(); }));
        return page;
    }
    bool finish() { return TestEnv::wait(std::move(*route_)); }

    std::optional<QCoro::Task<bool>> route_;
};

}  // namespace

TEST_F(ProductFormKeys, TheFormOpensInTheNameAndSavesFromTheKeyboard) {
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {{"Ctrl+S", Qt::Key_S, Qt::ControlModifier},
                          {"Return", Qt::Key_Return, Qt::NoModifier},
                          {"Enter on the keypad", Qt::Key_Enter, Qt::KeypadModifier}};
    int saved = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddProductScreen* page = open();
        AddProductForm* form = page->form();
        QWidget* name = form->fields().name->field()->editor();
        ASSERT_TRUE(TestEnv::waitUntil([&] { return QApplication::focusWidget() == name; }));
        // Typed, then saved from the field the keyboard is in.
        QTest::keyClicks(name, QStringLiteral("Lamp %1").arg(saved));
        form->fields().sku->setText(QStringLiteral("LAMP-%1").arg(saved));
        form->fields().sellingPrice->setText(QStringLiteral("12.5"));
        form->stockField()->setText(QStringLiteral("5"));
        form->basicInfo()->unitPicker()->choose(1);
        form->basicInfo()->categoryPicker()->choose(2);
        ASSERT_TRUE(TestEnv::waitUntil([form] { return !form->showsProgress(); }));
        ASSERT_TRUE(TestEnv::waitUntil([&] { return form->saveButton()->isEnabled(); }));
        name->setFocus();
        ASSERT_TRUE(TestEnv::waitUntil([&] { return QApplication::focusWidget() == name; }));
        QTest::keyClick(name, c.key, c.modifiers);
        ASSERT_TRUE(TestEnv::waitUntil([&] { return db.count("products") == saved + 1; }))
            << form->fields().name->errorText().toStdString() << form->fields().sku->errorText().toStdString();
        EXPECT_TRUE(finish());
        ++saved;
        EXPECT_EQ(db.count("products"), saved);
        EXPECT_EQ(db.scalar("SELECT name FROM products ORDER BY rowid DESC LIMIT 1"),
                  QStringLiteral("Lamp %1").arg(saved - 1).toStdString());
    }
}

namespace {

// A complete form, ready to save, with the keyboard in the field given.
AddProductForm* fillComplete(AddProductScreen* page, const QString& name) {
    AddProductForm* form = page->form();
    QWidget* nameEditor = form->fields().name->field()->editor();
    EXPECT_TRUE(TestEnv::waitUntil([&] { return QApplication::focusWidget() == nameEditor; }));
    QTest::keyClicks(nameEditor, name);
    form->fields().sku->setText(QStringLiteral("SKU-") + name.right(1));
    form->fields().sellingPrice->setText(QStringLiteral("9"));
    form->stockField()->setText(QStringLiteral("4"));
    form->basicInfo()->unitPicker()->choose(1);
    form->basicInfo()->categoryPicker()->choose(2);
    EXPECT_TRUE(TestEnv::waitUntil([form] { return !form->showsProgress() && form->saveButton()->isEnabled(); }));
    return form;
}

bool focusOn(QWidget* editor) {
    editor->setFocus();
    return TestEnv::waitUntil([editor] { return QApplication::focusWidget() == editor; });
}

}  // namespace

// Return that is not the form's leaves the complete form open; Ctrl+S afterwards saves what
// the key left in it, which shows the key was taken where it was pressed.
TEST_F(ProductFormKeys, ReturnInTheNoteOrAfterAScannedBarcodeDoesNotSave) {
    {
        SCOPED_TRACE("the note");
        AddProductScreen* page = open();
        AddProductForm* form = fillComplete(page, QStringLiteral("Vase A"));
        QWidget* note = form->fields().note->field()->editor();
        ASSERT_TRUE(focusOn(note));
        QTest::keyClicks(note, QStringLiteral("Glass"));
        QTest::keyClick(note, Qt::Key_Return);
        QTest::keyClicks(note, QStringLiteral("Handle with care"));
        TestEnv::flushEvents();
        EXPECT_EQ(db.count("products"), 0);
        EXPECT_EQ(topPage<AddProductScreen>(), page);
        QTest::keyClick(note, Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(finish());
        EXPECT_EQ(db.scalar("SELECT name || '|' || note FROM products"), "Vase A|Glass\nHandle with care");
    }
    {
        SCOPED_TRACE("a scanned barcode");
        AddProductScreen* page = open();
        AddProductForm* form = fillComplete(page, QStringLiteral("Vase B"));
        QWidget* barcode = form->fields().barcode->field()->editor();
        ASSERT_TRUE(focusOn(barcode));
        ScannerKeys::Typist scanner(5);
        scanner.press(ScannerKeys::asTyped(QStringLiteral("6221234567890")));
        scanner.enter();
        TestEnv::flushEvents();
        EXPECT_EQ(db.count("products"), 1);
        EXPECT_EQ(topPage<AddProductScreen>(), page);
        EXPECT_EQ(form->fields().barcode->text(), QStringLiteral("6221234567890"));
        // Typed by hand after the scan, Return in the same field saves.
        ScannerKeys::Typist person(ScanKeys::kMostGapMs + 150, 100'000);
        person.press(ScannerKeys::asTyped(QStringLiteral("1")));
        person.enter();
        EXPECT_TRUE(finish());
        EXPECT_EQ(db.scalar("SELECT barcode FROM products WHERE name = 'Vase B'"), "62212345678901");
    }
}

TEST_F(ProductFormKeys, ReturnInTheEditFormsNameSavesTheChange) {
    insertProduct("p1", "Desk lamp", "LAMP-1", 1, 1, 7, 3, "2024-03-02 09:15:00.123");
    db.exec("UPDATE products SET selling_price = 12.0 WHERE id = 'p1'");
    auto reading = datasource->getProducts();
    const auto products = TestEnv::wait(reading);
    route_.emplace(openEditProductPage(window_.get(), *products.data().begin()));
    auto* page = topPage<EditProductScreen>();
    ASSERT_TRUE(TestEnv::waitUntil([page] {
        const EditProductState& s = page->cubit()->state();
        return !s.categories.isEmpty() && !s.isLoading && s.characteristicsLoad != CharacteristicsLoad::loading;
    }));
    EditProductForm* form = page->form();
    QWidget* name = form->fields().name->field()->editor();
    ASSERT_TRUE(focusOn(name));
    QTest::keyClicks(name, QStringLiteral(" XL"));
    ASSERT_TRUE(TestEnv::waitUntil([form] { return form->saveButton()->isEnabled(); }));
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(finish());
    EXPECT_EQ(db.scalar("SELECT name FROM products WHERE id = 'p1'"), "Desk lamp XL");
}
