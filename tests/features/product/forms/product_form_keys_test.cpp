// The product form from the keyboard: it opens in the name, and Ctrl+S saves.
#include "product_form_fixture.h"

#include "core/widgets/app_input_field.h"
#include "core/widgets/custom_text_field.h"
#include "features/product/presentation/add_product/add_product_cubit.h"
#include "features/product/presentation/add_product/add_product_form.h"
#include "features/product/presentation/add_product/add_product_screen.h"
#include "features/product/presentation/product_form_routes.h"
#include "features/product/presentation/shared/product_form_sections.h"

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
    const Case cases[] = {{"Ctrl+S", Qt::Key_S, Qt::ControlModifier}};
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
