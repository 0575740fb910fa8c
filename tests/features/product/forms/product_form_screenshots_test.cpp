// Renders the add and edit product pages into PNG files in $AMBREL_SCREENSHOT_DIR, in light
// and dark, English and Arabic, at 1280 x 720 and 1600 x 900.
#include "product_form_fixture.h"

#include "core/localization/localization.h"
#include "core/state/blind_counts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/custom_text_field.h"
#include "core/widgets/screen_scale.h"
#include "core/widgets/thumbnail_view.h"
#include "features/product/presentation/cubit/add_product_cubit.h"
#include "features/product/presentation/cubit/edit_product_cubit.h"
#include "features/product/presentation/screens/add_product_screen.h"
#include "features/product/presentation/screens/edit_product_screen.h"
#include "features/product/presentation/widgets/add_product_form.h"
#include "features/product/presentation/widgets/image_picker_widget.h"
#include "features/product/presentation/widgets/product_form_routes.h"

#include <QDir>
#include <QScrollArea>
#include <QScrollBar>

namespace {

class ProductFormScreenshots : public ProductFormFixture {
protected:
    void SetUp() override {
        dir_ = qEnvironmentVariable("AMBREL_SCREENSHOT_DIR");
        if (dir_.isEmpty()) GTEST_SKIP() << "AMBREL_SCREENSHOT_DIR is not set";
        QDir().mkpath(dir_);
        addCharacteristic("10", "Colour", "text", 2, 1, 0);
        addCharacteristic("11", "Power", "number", 2, 0, 1);
        addCharacteristic("14", "Finish", "selection", 2, 1, 2);
        addOption("20", "14", "Matte");
        insertProduct("p1", "Desk lamp", "PRD-4821", 2, 1, 7, 10, "2024-03-02 09:15:00.123", "'4006381333931'");
        db.exec("UPDATE products SET selling_price = 24.5, cost_price = 15 WHERE id = 'p1'");
    }
    void TearDown() override {
        AppTheme::apply(false, false);
        Localization::instance().setLocale(QStringLiteral("en"));
        ScreenScale::instance().setWindowSize(QSize(1280, 720));
    }
    void shoot(const QString& name) {
        TestEnv::waitUntil([] { return false; }, 150);
        ASSERT_TRUE(window_->grab().save(QDir(dir_).filePath(name + QStringLiteral(".png"))));
    }

    // Scrolls the page's form to its end, to show the lower sections.
    static void scrollTo(QWidget* page, double fraction) {
        for (auto* area : page->findChildren<QScrollArea*>())
            if (area->isVisible())
                area->verticalScrollBar()->setValue(int(area->verticalScrollBar()->maximum() * fraction));
    }

    QString dir_;
};

TEST_F(ProductFormScreenshots, BothPagesInBothThemesAndLanguages) {
    const QString picture = writePng(QStringLiteral("lamp.png"));
    for (const bool dark : {false, true}) {
        for (const QString& locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
            AppTheme::apply(dark, false);
            Localization::instance().setLocale(locale);
            window_->setLayoutDirection(locale == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
            const QString suffix = (dark ? QStringLiteral("dark_") : QStringLiteral("light_")) + locale;
            for (const QSize& size : {QSize(1280, 720), QSize(1600, 900)}) {
                ScreenScale::instance().setWindowSize(size);
                window_->resize(size);
                const QString tag = QString::number(size.width()) + QLatin1Char('_') + suffix;

                auto addRoute = openAddProductPage(window_.get());
                auto* add = topPage<AddProductScreen>();
                TestEnv::waitUntil([add] { return !add->cubit()->state().categories.isEmpty(); });
                shoot(QStringLiteral("add_product_empty_") + tag);
                AddProductForm* form = add->form();
                form->fields().name->setText(QStringLiteral("Desk lamp"));
                form->fields().sku->setText(QStringLiteral("PRD-4821"));
                form->fields().costPrice->setText(QStringLiteral("9.5"));
                form->fields().sellingPrice->setText(QStringLiteral("12.5"));
                form->stockField()->setText(QStringLiteral("5"));
                form->fields().minStockField->setText(QStringLiteral("10"));
                form->basicInfo()->unitPicker()->choose(1);
                form->basicInfo()->categoryPicker()->choose(2);
                TestEnv::waitUntil([form] { return !form->showsProgress(); });
                TestEnv::wait(form->imagePicker()->takePicture(picture));
                TestEnv::waitUntil([form] { return form->imagePicker()->previewView()->isSettled(); });
                form->submit();  // refused: required characteristics show their errors
                TestEnv::waitUntil([add] { return !add->cubit()->state().characteristicErrors.isEmpty(); });
                shoot(QStringLiteral("add_product_filled_") + tag);
                scrollTo(add, 0.5);
                shoot(QStringLiteral("add_product_middle_") + tag);
                scrollTo(add, 1);
                shoot(QStringLiteral("add_product_end_") + tag);
                rootNavigatorKey().pop();
                TestEnv::wait(std::move(addRoute));

                auto future = datasource->getProducts();
                const auto products = TestEnv::wait(future);
                auto editRoute = openEditProductPage(window_.get(), *products.data().begin());
                auto* edit = topPage<EditProductScreen>();
                TestEnv::waitUntil([edit] {
                    return !edit->cubit()->state().categories.isEmpty() && !edit->cubit()->state().isLoading;
                });
                shoot(QStringLiteral("edit_product_") + tag);
                scrollTo(edit, 0.5);
                shoot(QStringLiteral("edit_product_middle_") + tag);
                scrollTo(edit, 1);
                shoot(QStringLiteral("edit_product_end_") + tag);
                rootNavigatorKey().pop();
                TestEnv::wait(std::move(editRoute));

                // characteristics that fail to load: the notice with its retry, and Save refused
                db.exec("UPDATE characteristics SET internal_key = NULL WHERE id = '14'");
                auto failedRoute = openEditProductPage(window_.get(), *products.data().begin());
                auto* failed = topPage<EditProductScreen>();
                TestEnv::waitUntil([failed] {
                    return failed->cubit()->state().characteristicsLoad == CharacteristicsLoad::failed &&
                           !failed->cubit()->state().isLoading;
                });
                scrollTo(failed, 0.75);
                shoot(QStringLiteral("edit_product_characteristics_failed_") + tag);
                rootNavigatorKey().pop();
                TestEnv::wait(std::move(failedRoute));
                db.exec("UPDATE characteristics SET internal_key = 'K14' WHERE id = '14'");
            }
        }
    }
}

// A new shop's first product: no category and no unit yet, each with its way to add one.
TEST_F(ProductFormScreenshots, AShopWithoutCategoriesOrUnits) {
    db.exec("DELETE FROM products; DELETE FROM categories; DELETE FROM units");
    for (const bool dark : {false, true}) {
        for (const QString& locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
            AppTheme::apply(dark, false);
            Localization::instance().setLocale(locale);
            window_->setLayoutDirection(locale == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
            window_->resize(QSize(1280, 720));
            auto route = openAddProductPage(window_.get());
            auto* add = topPage<AddProductScreen>();
            TestEnv::waitUntil([add] { return !add->cubit()->state().isLoading; });
            shoot(QStringLiteral("add_product_new_shop_") +
                  (dark ? QStringLiteral("dark_") : QStringLiteral("light_")) + locale);
            rootNavigatorKey().pop();
            TestEnv::wait(std::move(route));
        }
    }
}

// The lamp while a blind stock take counts it: "Being counted" where its stock stood.
TEST_F(ProductFormScreenshots, TheEditPageWhileABlindCountCountsTheProduct) {
    BlindCounts::publish({QStringLiteral("p1")});
    ASSERT_TRUE(TestEnv::waitUntil([] { return BlindCounts::instance().contains(QStringLiteral("p1")); }));
    const auto products = TestEnv::wait(datasource->getProducts());
    for (const bool dark : {false, true}) {
        for (const QString& locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
            AppTheme::apply(dark, false);
            Localization::instance().setLocale(locale);
            window_->setLayoutDirection(locale == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
            window_->resize(QSize(1280, 720));
            auto route = openEditProductPage(window_.get(), *products.data().begin());
            auto* edit = topPage<EditProductScreen>();
            TestEnv::waitUntil(
                [edit] { return !edit->cubit()->state().categories.isEmpty() && !edit->cubit()->state().isLoading; });
            const QString tag = (dark ? QStringLiteral("dark_") : QStringLiteral("light_")) + locale;
            shoot(QStringLiteral("edit_product_being_counted_") + tag);
            scrollTo(edit, 0.5);  // its inventory section
            shoot(QStringLiteral("edit_product_being_counted_inventory_") + tag);
            rootNavigatorKey().pop();
            TestEnv::wait(std::move(route));
        }
    }
    BlindCounts::publish({});
    TestEnv::waitUntil([] { return BlindCounts::instance().isEmpty(); });
}

}  // namespace
