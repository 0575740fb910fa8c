// Renders the products page into $AMBREL_SCREENSHOT_DIR in both themes and languages, so
// it can be looked at without starting the application.

#include "products_page_fixture.h"

#include "core/widgets/thumbnail_view.h"
#include "support/screenshots.h"

#include "core/localization/localization.h"
#include "core/navigation/label_requests.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_icon_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/custom_text_field.h"
#include "core/widgets/filter_dropdown.h"
#include "core/widgets/screen_scale.h"
#include "core/widgets/thumbnail_view.h"
#include "features/category/presentation/dialogs/add_category_dialog.h"
#include "features/product/presentation/cubit/product_cubit.h"
#include "features/product/presentation/dialogs/product_details_dialog.h"
#include "features/product/presentation/screens/product_screen.h"
#include "features/product/presentation/widgets/category_filter_dropdown.h"
#include "features/product/presentation/widgets/product_card.h"
#include "features/product/presentation/widgets/product_filter_bar.h"
#include "features/product/presentation/widgets/product_list_view.h"
#include "features/product/presentation/widgets/unit_filter_dropdown.h"
#include "features/unit/presentation/dialogs/add_unit_dialog.h"
#include "support/test_env.h"

#include <QApplication>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QScopeGuard>
#include <QTest>

namespace {

class ProductsPageScreenshots : public ProductsPageFixture {
protected:
    void SetUp() override {
        dir_ = Screenshots::directory();
        if (dir_.isEmpty()) GTEST_SKIP() << "AMBREL_SCREENSHOT_DIR is not set";
        seedCatalog();
        addPictures();
    }
    void TearDown() override {
        window.reset();
        Screenshots::restoreDefaults();
    }

    void seedCatalog() {
        const char* names[] = {"Sparkling water 500 ml",
                               "Orange juice 1 L",
                               "Green tea, 20 bags",
                               "Salted crisps",
                               "Dark chocolate bar 100 g",
                               "Espresso beans 1 kg",
                               "Oat biscuits",
                               "Mineral water 1.5 L",
                               "Lemonade can",
                               "Honey jar 250 g",
                               "Roasted almonds",
                               "Apple juice 1 L",
                               "Black tea, loose",
                               "Cola 330 ml",
                               "Peanut butter",
                               "Rice crackers",
                               "Instant coffee",
                               "Mango nectar",
                               "Cashew mix",
                               "Herbal tea",
                               "Ginger ale",
                               "Granola bar",
                               "Sea salt pretzels",
                               "Iced tea"};
        int i = 0;
        for (const char* name : names) {
            ++i;
            const std::string n = std::to_string(100 + i);
            const double stock = i % 7 == 0 ? 0 : (i % 5 == 0 ? 1 : 10 + i * 3);
            insertProduct("p" + n, name, "SKU-" + n, i % 2 ? 1 : 2, i % 3 ? 1 : 2, stock, 2,
                          "2025-01-01 10:" + std::to_string(10 + i) + ":00.000");
        }
        db.exec("UPDATE products SET selling_price = 2.5 + rowid, cost_price = 1.75 + rowid * 0.8, "
                "barcode = '6221' || rowid || '0045', note = 'Keep in a cool, dry place.'");
        addCharacteristic("c1", "Flavour", "text", 1, 1, 0);
        addCharacteristic("c2", "Volume (ml)", "number", 1, 0, 1);
        addCharacteristic("c3", "Sugar free", "boolean", 1, 0, 2);
        addCharacteristic("c4", "Pack colour", "selection", 1, 0, 3);
        addOption("o1", "c4", "Red");
        addOption("o2", "c4", "Green");
        db.exec("UPDATE characteristic_options SET color_hex = '#E53935' WHERE id = 'o1'");
        for (int p = 101; p <= 124; p += 2) {
            const std::string id = "p" + std::to_string(p);
            db.exec(
                "INSERT INTO product_characteristic_values (id, product_id, characteristic_id, text_val) VALUES ('" +
                id + "a', '" + id + "', 'c1', 'Citrus')");
            db.exec(
                "INSERT INTO product_characteristic_values (id, product_id, characteristic_id, number_val) VALUES ('" +
                id + "b', '" + id + "', 'c2', 500)");
            db.exec(
                "INSERT INTO product_characteristic_values (id, product_id, characteristic_id, boolean_val) VALUES ('" +
                id + "c', '" + id + "', 'c3', 1)");
            db.exec("INSERT INTO product_characteristic_options (id, product_id, characteristic_id, "
                    "characteristic_option_id) VALUES ('" +
                    id + "d', '" + id + "', 'c4', 'o1')");
        }
    }

    // A few products with a photo-like picture, so the cards show real thumbnails.
    void addPictures() {
        QImage photo(1600, 1200, QImage::Format_RGB32);
        QPainter painter(&photo);
        QLinearGradient sky(0, 0, 0, 1200);
        sky.setColorAt(0, QColor(0x8e, 0xc5, 0xfc));
        sky.setColorAt(1, QColor(0x2e, 0x7d, 0x32));
        painter.fillRect(photo.rect(), sky);
        painter.setBrush(QColor(0xff, 0xb3, 0x00));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPoint(1100, 350), 220, 220);
        painter.end();
        const QString path = QDir(db.folder()).filePath(QStringLiteral("photo.jpg"));
        photo.save(path);
        db.exec("UPDATE products SET image_url = '" + path.toStdString() + "' WHERE id IN ('p124', 'p122', 'p119')");
    }
    void waitForPictures() {
        waitForCards();
        TestEnv::waitUntil([&] {
            for (auto* view : window->findChildren<ThumbnailView*>())
                if (view->isVisible() && !view->visibleRegion().isEmpty() && (!view->isSettled() || !view->isFadedIn()))
                    return false;
            return true;
        });
    }

    void save(const QString& name, bool dark, const QString& locale, QSize size) {
        ASSERT_TRUE(Screenshots::save(window.get(), dir_, name, dark, locale, size));
    }

    QString dir_;
};

TEST_F(ProductsPageScreenshots, ListGridDetailsAndFilters) {
    for (bool dark : {false, true}) {
        for (const QString& locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
            for (QSize size : {QSize(1600, 900), QSize(1280, 720)}) {
                AppTheme::apply(dark, false);
                Localization::instance().setLocale(locale);
                ScreenScale::instance().setWindowSize(size);
                openPage(size);
                if (locale == QLatin1String("ar")) window->setLayoutDirection(Qt::RightToLeft);
                TestEnv::waitUntil([&] {
                    for (auto* row : list()->rows())
                        if (row->product().categoryId == 1 && row->isVisible()) return true;
                    return false;
                });
                TestEnv::waitForAnimations();
                waitForPictures();
                save("products_list", dark, locale, size);

                screen->productCubit()->changeViewType(ProductViewType::grid);
                TestEnv::waitForAnimations();
                waitForPictures();
                save("products_grid", dark, locale, size);

                screen->filterBar()->categoryFilter()->dropdown()->openMenu();
                TestEnv::waitForAnimations();
                save("products_filter_open", dark, locale, size);
                screen->filterBar()->categoryFilter()->dropdown()->closeMenu();
                TestEnv::waitForAnimations();

                screen->productCubit()->changeViewType(ProductViewType::list);
                TestEnv::waitForAnimations();
                for (auto* row : list()->rows()) {
                    if (row->product().categoryId != 1) continue;
                    row->viewButton()->click();
                    break;
                }
                TestEnv::waitUntil([&] {
                    auto* dialog = window->findChild<ProductDetailsDialog*>();
                    return dialog && dialog->isVisible();
                });
                TestEnv::waitForAnimations();
                save("products_details", dark, locale, size);
                if (auto* dialog = window->findChild<ProductDetailsDialog*>()) dialog->reject();
                TestEnv::waitForAnimations();
                window.reset();
                TestEnv::waitForAnimations();
            }
        }
    }
}

// Products chosen with Ctrl+click, with their count and "Print labels" in the header.
TEST_F(ProductsPageScreenshots, ChosenProducts) {
    LabelRequests::setOpener([](QWidget*, QList<LabelRequest>) {});
    const auto noOpener = qScopeGuard([] { LabelRequests::setOpener({}); });
    for (bool dark : {false, true}) {
        for (const QString& locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
            for (QSize size : {QSize(1600, 900), QSize(1280, 720)}) {
                AppTheme::apply(dark, false);
                Localization::instance().setLocale(locale);
                ScreenScale::instance().setWindowSize(size);
                openPage(size);
                if (locale == QLatin1String("ar")) window->setLayoutDirection(Qt::RightToLeft);
                waitForPictures();
                for (int i : {0, 2, 3})
                    QTest::mouseClick(list()->rows()[i]->nameLabel(), Qt::LeftButton, Qt::ControlModifier);
                TestEnv::waitForAnimations();
                save("products_selected_list", dark, locale, size);

                screen->productCubit()->changeViewType(ProductViewType::grid);
                TestEnv::waitForAnimations();
                waitForPictures();
                save("products_selected_grid", dark, locale, size);
                window.reset();
                TestEnv::waitForAnimations();
            }
        }
    }
}

// The category and unit dialogs the filters open: adding, a refused empty name, editing.
TEST_F(ProductsPageScreenshots, CategoryAndUnitDialogs) {
    const QSize size(1280, 720);
    for (bool dark : {false, true}) {
        for (const QString& locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
            AppTheme::apply(dark, false);
            Localization::instance().setLocale(locale);
            ScreenScale::instance().setWindowSize(size);
            openPage(size);
            if (locale == QLatin1String("ar")) window->setLayoutDirection(Qt::RightToLeft);
            TestEnv::waitForAnimations();

            CategoryFilterDropdown* categories = screen->filterBar()->categoryFilter();
            TestEnv::waitUntil([&] { return !categories->dropdown()->items().isEmpty(); });
            categories->dropdown()->dispatch({FilterDropdown::MenuActionType::add, std::nullopt});
            AddCategoryDialog* category = nullptr;
            TestEnv::waitUntil(
                [&] { return (category = window->findChild<AddCategoryDialog*>()) && category->isVisible(); });
            ASSERT_NE(category, nullptr);
            TestEnv::waitForAnimations();
            save("category_dialog_add", dark, locale, size);
            category->submitButton()->click();
            TestEnv::waitForAnimations();
            save("category_dialog_refused", dark, locale, size);
            category->reject();
            TestEnv::waitUntil([&] { return !window->findChild<AddCategoryDialog*>(); });
            categories->dropdown()->dispatch(
                {FilterDropdown::MenuActionType::edit, categories->dropdown()->items().first()});
            TestEnv::waitUntil(
                [&] { return (category = window->findChild<AddCategoryDialog*>()) && category->isVisible(); });
            ASSERT_NE(category, nullptr);
            TestEnv::waitForAnimations();
            save("category_dialog_edit", dark, locale, size);
            category->reject();
            TestEnv::waitUntil([&] { return !window->findChild<AddCategoryDialog*>(); });

            UnitFilterDropdown* units = screen->filterBar()->unitFilter();
            TestEnv::waitUntil([&] { return !units->dropdown()->items().isEmpty(); });
            units->dropdown()->dispatch({FilterDropdown::MenuActionType::edit, units->dropdown()->items().first()});
            AddUnitDialog* unit = nullptr;
            TestEnv::waitUntil([&] { return (unit = window->findChild<AddUnitDialog*>()) && unit->isVisible(); });
            ASSERT_NE(unit, nullptr);
            TestEnv::waitForAnimations();
            save("unit_dialog_edit", dark, locale, size);
            unit->reject();
            TestEnv::waitUntil([&] { return !window->findChild<AddUnitDialog*>(); });
            window.reset();
            TestEnv::waitForAnimations();
        }
    }
}

}  // namespace
