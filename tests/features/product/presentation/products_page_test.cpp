// The products page driven through its widgets against a real database.

#include "products_page_fixture.h"

#include "core/components/status_chip.h"
#include "core/format/currency_formatter.h"
#include "core/format/status_type.h"
#include "core/localization/localization.h"
#include "core/navigation/app_navigator.h"
#include "core/navigation/home_cubit.h"
#include "core/navigation/label_requests.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_icon_button.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_label.h"
#include "core/widgets/custom_text_field.h"
#include "core/widgets/empty_state_view.h"
#include "core/widgets/filter_dropdown.h"
#include "core/widgets/thumbnail_cache.h"
#include "core/widgets/thumbnail_view.h"
#include "features/category/presentation/dialogs/add_category_dialog.h"
#include "features/product/presentation/cubit/product_cubit.h"
#include "features/product/presentation/dialogs/product_details_dialog.h"
#include "features/product/presentation/screens/add_product_screen.h"
#include "features/product/presentation/screens/product_screen.h"
#include "features/product/presentation/widgets/category_filter_dropdown.h"
#include "features/product/presentation/widgets/product_card.h"
#include "features/product/presentation/widgets/product_filter_bar.h"
#include "features/product/presentation/widgets/product_grid.h"
#include "features/product/presentation/widgets/product_grid_card.h"
#include "features/product/presentation/widgets/product_list_view.h"
#include "features/product/presentation/widgets/unit_filter_dropdown.h"
#include "features/unit/presentation/dialogs/add_unit_dialog.h"
#include "support/test_env.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QMap>
#include <QScopeGuard>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTest>

#include <QMenu>
#include <QToolButton>
#include <algorithm>

namespace {

using Shown = ProductListView::Shown;

class ProductsPage : public ProductsPageFixture {};

TEST_F(ProductsPage, PagesTwentyFiveProductsAndKeepsThePageAcrossViews) {
    seedProducts(25);
    openPage();
    ASSERT_EQ(list()->shown(), Shown::list);
    EXPECT_TRUE(list()->pagerVisible());
    EXPECT_EQ(list()->pagerText(), "Page 1 of 2");
    EXPECT_FALSE(list()->previousButton()->isEnabled());
    EXPECT_EQ(list()->rows().size(), 20);
    EXPECT_EQ(rowNames().first(), "P25");  // newest first

    list()->nextButton()->click();
    waitForCards();
    EXPECT_EQ(list()->pagerText(), "Page 2 of 2");
    EXPECT_EQ(list()->rows().size(), 5);
    EXPECT_FALSE(list()->nextButton()->isEnabled());

    screen->filterBar()->viewToggle()->gridButton()->click();
    waitForCards();
    EXPECT_EQ(list()->shown(), Shown::grid);
    EXPECT_EQ(list()->grid()->cards().size(), 5);
    EXPECT_EQ(list()->pagerText(), "Page 2 of 2");
    screen->filterBar()->viewToggle()->listButton()->click();
    EXPECT_TRUE(list()->showsCurrentState());  // its rows are still there
    EXPECT_EQ(list()->shown(), Shown::list);
    EXPECT_EQ(list()->pagerText(), "Page 2 of 2");
}

TEST_F(ProductsPage, RowsShowPriceAndBarcodeAndEightFitA720PixelWindow) {
    seedProducts(20);
    db.exec("UPDATE products SET selling_price = 12.5, barcode = '6221000000' || id WHERE id = 'p20'");
    openPage(QSize(1280, 720));
    ASSERT_EQ(list()->shown(), Shown::list);
    const QList<ProductCard*> rows = list()->rows();
    ASSERT_EQ(rows.size(), 20);
    ASSERT_EQ(rows[0]->product().name, "P20");
    EXPECT_EQ(rows[0]->priceLabel()->text(), CurrencyFormatter::format(12.5));
    EXPECT_FALSE(rows[0]->barcodeLabel()->isHidden());
    EXPECT_EQ(rows[0]->barcodeLabel()->text(), "6221000000p20");
    EXPECT_TRUE(rows[1]->barcodeLabel()->isHidden());  // none stored

    QWidget* viewport = rows[0]->parentWidget();
    while (viewport && !qobject_cast<QScrollArea*>(viewport->parentWidget())) viewport = viewport->parentWidget();
    ASSERT_NE(viewport, nullptr);
    int inSight = 0;
    for (ProductCard* row : rows)
        if (QRect(row->mapTo(viewport, QPoint(0, 0)), row->size()).bottom() < viewport->height()) ++inSight;
    EXPECT_GE(inSight, 8);
}

TEST_F(ProductsPage, CardsShowTheIconUntilTheirPictureIsDecodedAndForAMissingFile) {
    seedProducts(3);
    QImage camera(1600, 1200, QImage::Format_RGB32);
    camera.fill(QColor(0x33, 0x99, 0x66));
    const QString picture = QDir(db.folder()).filePath(QStringLiteral("camera.jpg"));
    ASSERT_TRUE(camera.save(picture));
    db.exec("UPDATE products SET image_url = '" + picture.toStdString() + "' WHERE id = 'p01'");
    db.exec("UPDATE products SET image_url = '" + db.folder().toStdString() + "/gone.jpg' WHERE id = 'p02'");
    ThumbnailCache::instance().clear();
    openPage();
    for (const Shown view : {Shown::list, Shown::grid}) {
        if (view == Shown::grid) screen->filterBar()->viewToggle()->gridButton()->click();
        waitForCards();
        QMap<QString, ThumbnailView*> pictures;
        for (ThumbnailView* v : list()->findChildren<ThumbnailView*>())
            if (v->isVisible()) pictures.insert(QFileInfo(v->path().value_or(QStringLiteral("none"))).fileName(), v);
        ASSERT_EQ(pictures.size(), 3);
        ASSERT_TRUE(TestEnv::waitUntil([&] {
            return std::all_of(pictures.begin(), pictures.end(), [](ThumbnailView* v) { return v->isSettled(); });
        }));
        EXPECT_TRUE(pictures["camera.jpg"]->hasPicture());
        EXPECT_FALSE(pictures["gone.jpg"]->hasPicture());
        EXPECT_FALSE(pictures["none"]->hasPicture());
        // decoded at the size shown, not the camera's
        const QSize box = pictures["camera.jpg"]->box();
        const QImage shown =
            ThumbnailCache::instance().cached(picture, box, ThumbnailCache::Source::smallCopy).value_or(QImage());
        EXPECT_LE(shown.height(), box.height());
        EXPECT_FALSE(shown.isNull());
    }
    // read through one small copy beside the picture
    EXPECT_EQ(QDir(QDir(db.folder()).filePath(".thumbs")).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(ProductsPage, TypingWhilePicturesLoadShowsCardsAtOnceAndOnlyTheLastKeystrokesPictures) {
    seedProducts(12);
    ASSERT_NO_FATAL_FAILURE(
        givePictures(12, QSize(1200, 1600), "jpg", [](int i) { return QColor::fromHsv(i * 25, 200, 200); }));
    ThumbnailCache& cache = ThumbnailCache::instance();
    cache.clear();
    cache.setHeld(true);  // no picture can arrive until released
    const auto release = qScopeGuard([&] { cache.setHeld(false); });
    openPage();
    ASSERT_FALSE(picturesInSight().isEmpty());
    for (ThumbnailView* v : picturesInSight()) EXPECT_FALSE(v->isSettled());

    QLineEdit* edit = screen->filterBar()->searchBar()->field()->lineEdit();
    edit->setFocus();
    QTest::keyClicks(edit, "p1");
    waitForCards();
    EXPECT_EQ(rowNames(), QStringList({"P12", "P11", "P10"}));
    const QList<ThumbnailView*> last = picturesInSight();
    ASSERT_EQ(last.size(), 3);
    for (ThumbnailView* v : last) {
        EXPECT_FALSE(v->isSettled());
        EXPECT_FALSE(v->hasPicture());
    }

    cache.setHeld(false);
    ASSERT_TRUE(TestEnv::waitUntil([&] {
        return cache.pendingCount() == 0 &&
               std::all_of(last.begin(), last.end(), [](ThumbnailView* v) { return v->isSettled(); });
    }));
    for (ThumbnailView* v : last) EXPECT_TRUE(v->hasPicture());
    // the first page's cards were gone before their pictures were read
    EXPECT_EQ(cache.decodeCount(), 3);
    EXPECT_EQ(cache.madeCount(), 3);
}

// Typing shows the page's cards again for the products found; a card shows nothing of the
// product it showed before, and a picture asked for the earlier product never lands on it.
TEST_F(ProductsPage, CardsShownAgainForOtherProductsShowOnlyTheirNewProduct) {
    seedProducts(25);
    addCharacteristic("c1", "Colour", "text", 1, 1, 0);
    db.exec("INSERT INTO product_characteristic_values (id, product_id, characteristic_id, text_val) VALUES "
            "('v03', 'p03', 'c1', 'Red'), ('v21', 'p21', 'c1', 'Blue'), ('v25', 'p25', 'c1', 'Green')");
    db.exec("UPDATE products SET selling_price = 7.25, barcode = '5000' WHERE id = 'p02'");
    db.exec("UPDATE products SET selling_price = 99, barcode = '99' || id WHERE id IN ('p21', 'p23', 'p25')");
    const auto hueOf = [](int i) { return (i * 14) % 360; };
    // P04 has no picture: the icon shows
    ASSERT_NO_FATAL_FAILURE(givePictures(
        25, QSize(320, 240), "png", [&](int i) { return i == 4 ? QColor() : QColor::fromHsv(hueOf(i), 220, 220); }));
    ThumbnailCache& cache = ThumbnailCache::instance();
    const auto release = qScopeGuard([&] { cache.setHeld(false); });

    for (const Shown view : {Shown::list, Shown::grid}) {
        SCOPED_TRACE(view == Shown::grid ? "grid" : "list");
        cache.clear();
        cache.setHeld(true);  // the first page's pictures are still on their way when typing starts
        openPage(QSize(1280, 1000));
        if (view == Shown::grid) screen->filterBar()->viewToggle()->gridButton()->click();
        waitForCards();
        const auto cards = [&] {
            QList<ProductCardBase*> shown;
            if (view == Shown::grid)
                for (auto* card : list()->grid()->cards()) shown << card;
            else
                for (auto* row : list()->rows()) shown << row;
            return shown;
        };
        const QList<ProductCardBase*> before = cards();
        ASSERT_EQ(before.size(), 20);
        QHash<ProductCardBase*, QString> shownBefore;
        for (ProductCardBase* card : before) shownBefore.insert(card, card->product().id);
        // the view button of P10's card has the focus
        QApplication::setActiveWindow(window.get());
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(window.get());
        ProductCardBase* focusedCard = before[15];
        ASSERT_EQ(focusedCard->product().id, "p10");
        focusedCard->viewButton()->setFocus();
        ASSERT_TRUE(focusedCard->viewButton()->hasFocus());

        screen->productCubit()->searchProducts("P0");
        waitForCards();
        const QList<ProductCardBase*> after = cards();
        ASSERT_EQ(after.size(), 9);
        int rebound = 0;
        for (ProductCardBase* card : after) {
            EXPECT_TRUE(shownBefore.contains(card)) << "a new card was made for " << card->product().name.toStdString();
            if (shownBefore.value(card) != card->product().id) ++rebound;
        }
        EXPECT_EQ(rebound, 5);  // P05..P01 on the cards of products no longer found; P09..P06 kept theirs
        // shown for another product, the card no longer holds the focus reached for P10
        EXPECT_TRUE(after.contains(focusedCard));
        EXPECT_NE(focusedCard->product().id, "p10");
        EXPECT_FALSE(focusedCard->isAncestorOf(QApplication::focusWidget()));

        for (ProductCardBase* card : after) {
            const ProductModel& p = card->product();
            SCOPED_TRACE(p.name.toStdString());
            const int n = p.id.mid(1).toInt();
            EXPECT_EQ(card->nameLabel()->text(), QStringLiteral("P%1").arg(n, 2, 10, QLatin1Char('0')));
            EXPECT_EQ(card->skuLabel()->text(), QStringLiteral("SKU-%1").arg(n, 2, 10, QLatin1Char('0')));
            EXPECT_EQ(card->categoryLabel()->text(),
                      trKey("products.categoryLabel", {{"category", n % 2 ? QString("Drinks") : QString("Snacks")}}));
            EXPECT_EQ(card->stockLabel()->text(),
                      trKey("addProduct.previewStockValue", {{"count", QString::number(n)}}));
            EXPECT_EQ(card->statusChip()->type(), p.status);
            EXPECT_EQ(card->statusChip()->label(), StatusTypeLabel::label(p.status));
            EXPECT_EQ(card->chips()->chipTexts(), n == 3 ? QStringList{"red"} : QStringList{});
            EXPECT_EQ(card->chips()->isVisibleTo(card), n == 3);
            EXPECT_EQ(card->picture()->path().has_value(), n != 4);
            if (n != 4) {
                EXPECT_EQ(QFileInfo(*card->picture()->path()).fileName(), p.id + ".png");
            }
            EXPECT_FALSE(card->picture()->hasPicture());  // nothing decoded yet: not the earlier product's
            if (auto* row = dynamic_cast<ProductCard*>(card)) {
                EXPECT_EQ(row->priceLabel()->text(), CurrencyFormatter::format(n == 2 ? 7.25 : 2));
                EXPECT_EQ(row->barcodeLabel()->isHidden(), n != 2);
                if (n == 2) {
                    EXPECT_EQ(row->barcodeLabel()->text(), "5000");
                }
            }
        }

        cache.setHeld(false);
        ASSERT_TRUE(TestEnv::waitUntil([&] {
            return cache.pendingCount() == 0 && std::all_of(after.begin(), after.end(), [](ProductCardBase* c) {
                       return c->picture()->isSettled();
                   });
        }));
        TestEnv::waitForAnimations(window.get());
        // the first page's pictures were never read: their cards had moved on
        EXPECT_EQ(cache.decodeCount(), 8);
        for (ProductCardBase* card : after) {
            const int n = card->product().id.mid(1).toInt();
            SCOPED_TRACE(card->product().name.toStdString());
            ThumbnailView* picture = card->picture();
            ASSERT_EQ(picture->hasPicture(), n != 4);
            if (n == 4) continue;
            const QImage drawn = picture->grab().toImage();
            const QColor centre = drawn.pixelColor(drawn.rect().center());
            EXPECT_NEAR(centre.hsvHue(), hueOf(n), 3) << "the picture of another product";
        }
    }
}

// A page of other products reads only the pictures that come into sight: a card in sight
// bound to a product laid out below the fold would read that product's picture too.
TEST_F(ProductsPage, ANewPageReadsOnlyThePicturesInSight) {
    seedProducts(45);
    ASSERT_NO_FATAL_FAILURE(
        givePictures(45, QSize(64, 48), "png", [](int i) { return QColor::fromHsv(i * 8, 200, 200); }));
    ThumbnailCache& cache = ThumbnailCache::instance();
    const auto release = qScopeGuard([&] { cache.setHeld(false); });
    const auto settled = [&](const QList<ThumbnailView*>& views) {
        return TestEnv::waitUntil([&] {
            return cache.pendingCount() == 0 &&
                   std::all_of(views.begin(), views.end(), [](ThumbnailView* v) { return v->isSettled(); });
        });
    };
    for (const Shown view : {Shown::list, Shown::grid}) {
        SCOPED_TRACE(view == Shown::grid ? "grid" : "list");
        cache.clear();
        openPage();
        if (view == Shown::grid) screen->filterBar()->viewToggle()->gridButton()->click();
        waitForCards();
        ASSERT_TRUE(settled(picturesInSight()));

        cache.clear();
        cache.setHeld(true);
        screen->productCubit()->changeSort(ProductSortField::createdAt);  // oldest first: P01..P20
        waitForCards();
        TestEnv::flushEvents();
        const QList<ThumbnailView*> shown = picturesInSight();
        ASSERT_FALSE(shown.isEmpty());
        ASSERT_LT(shown.size(), 20);
        cache.setHeld(false);
        ASSERT_TRUE(settled(shown));
        for (ThumbnailView* v : shown) EXPECT_TRUE(v->hasPicture());
        EXPECT_EQ(cache.decodeCount(), shown.size());
    }
}

TEST_F(ProductsPage, TwentyProductsHaveNoPagerAndAnEmptyCatalogShowsNotFound) {
    seedProducts(20);
    openPage();
    EXPECT_EQ(list()->rows().size(), 20);
    EXPECT_FALSE(list()->pagerVisible());

    screen->filterBar()->searchBar()->field()->setText("nothing like this");
    EXPECT_EQ(list()->shown(), Shown::notFound);
    EXPECT_FALSE(list()->pagerVisible());
}

// A shop without products says what the page is for and opens the add page from there; a
// search that finds nothing in a stocked shop still says only that.
TEST_F(ProductsPage, AnEmptyShopOffersToAddTheFirstProduct) {
    openPage();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return list()->shown() == Shown::noProductsYet; }));
    EmptyStateView* empty = list()->noProductsYet();
    EXPECT_EQ(empty->titleLabel()->text(), trKey("products.emptyTitle"));
    ASSERT_NE(empty->actionButton(), nullptr);
    EXPECT_EQ(empty->actionButton()->label(), trKey("products.addFirst"));
    // The add page goes on the root navigator, over a stack of its own here.
    QStackedWidget pages;
    rootNavigatorKey().attach(&pages);
    rootNavigatorKey().replaceAll(new QWidget());
    empty->actionButton()->click();
    AddProductScreen* add = nullptr;
    ASSERT_TRUE(
        TestEnv::waitUntil([&] { return (add = qobject_cast<AddProductScreen*>(rootNavigatorKey().currentPage())); }));
    add->backButton()->click();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return rootNavigatorKey().currentPage() != add; }));
    rootNavigatorKey().replaceAll(new QWidget());

    seedProducts(1);
    screen->productCubit()->getProducts();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return list()->shown() == Shown::list; }));
    screen->filterBar()->searchBar()->field()->setText("nothing like this");
    EXPECT_EQ(list()->shown(), Shown::notFound);
}

TEST_F(ProductsPage, SearchCategoryUnitAndSortChangeTheList) {
    seedProducts(6);
    insertProduct("k1", "Kilo rice", "RICE-1", 2, 2, 3, 1, "2025-01-02 09:00:00.000", "'ABC123'");
    openPage();
    ProductFilterBar* bar = screen->filterBar();

    bar->searchBar()->field()->setText("abc");  // barcode, any case
    EXPECT_EQ(rowNames(), QStringList{"Kilo rice"});
    bar->searchBar()->field()->setText("  ");
    EXPECT_EQ(rowNames().size(), 7);

    TestEnv::waitUntil([&] { return bar->categoryFilter()->dropdown()->items().size() == 2; });
    bar->categoryFilter()->dropdown()->dispatch(
        {FilterDropdown::MenuActionType::select, DropdownItem{QVariant::fromValue<qint64>(1), "Drinks"}});
    EXPECT_EQ(rowNames(), (QStringList{"P05", "P03", "P01"}));
    EXPECT_TRUE(bar->badge()->isVisible());
    EXPECT_EQ(bar->badgeText(), "Drinks");

    // a unit filter drops the category filter
    TestEnv::waitUntil([&] { return bar->unitFilter()->dropdown()->items().size() == 2; });
    bar->unitFilter()->dropdown()->dispatch(
        {FilterDropdown::MenuActionType::select, DropdownItem{QVariant::fromValue<qint64>(2), "Kilogram"}});
    EXPECT_EQ(rowNames(), QStringList{"Kilo rice"});
    EXPECT_EQ(bar->badgeText(), "Kilogram");
    EXPECT_FALSE(bar->categoryFilter()->dropdown()->selected().has_value());

    // the badge clears everything; the search field keeps its own text
    bar->searchBar()->field()->setText("p0");
    bar->badgeClearButton()->click();
    EXPECT_FALSE(bar->badge()->isVisible());
    EXPECT_EQ(rowNames().size(), 7);
    EXPECT_EQ(bar->searchBar()->text(), "p0");

    // sort by stock twice: ascending, then descending
    auto sortBy = [&](ProductSortField field) {
        for (QAction* action : bar->sortButton()->menu()->actions())
            if (action->data().toInt() == int(field)) action->trigger();
    };
    sortBy(ProductSortField::stock);
    EXPECT_EQ(rowNames().first(), "P01");
    sortBy(ProductSortField::stock);
    EXPECT_EQ(rowNames().first(), "P06");
    sortBy(ProductSortField::name);
    EXPECT_EQ(rowNames().first(), "Kilo rice");
    EXPECT_EQ(bar->sortButton()->text(), "Name");
}

TEST_F(ProductsPage, GridColumnsFollowTheWidth) {
    const std::pair<int, int> cases[] = {{899, 3},  {900, 4},  {1099, 4}, {1100, 5}, {1299, 5},
                                         {1300, 6}, {1599, 6}, {1600, 7}, {2400, 7}};
    for (const auto& [width, columns] : cases) EXPECT_EQ(ProductGrid::columnsFor(width), columns) << width;
    EXPECT_DOUBLE_EQ(ProductGrid::aspectRatioFor(3), 1.1);
    EXPECT_DOUBLE_EQ(ProductGrid::aspectRatioFor(5), 0.8);

    seedProducts(8);
    openPage(QSize(1280, 720));
    screen->productCubit()->changeViewType(ProductViewType::grid);
    waitForCards();
    TestEnv::flushEvents();
    ProductGrid* grid = list()->grid();
    const int viewport = grid->viewport()->width();
    EXPECT_EQ(grid->columns(), ProductGrid::columnsFor(viewport));
    const QRect first = grid->cards()[0]->geometry();
    EXPECT_NEAR(first.width() / double(first.height()), ProductGrid::aspectRatioFor(grid->columns()), 0.02);
    EXPECT_EQ(grid->cards()[grid->columns()]->geometry().top(), first.bottom() + 1 + 10);  // second row, 10 apart
}

TEST_F(ProductsPage, DeletingAProductWithSalesIsRefusedAndTheRowStays) {
    seedProducts(3);
    addSaleLines("p02", 2);
    openPage();
    ProductCard* row = list()->rows()[1];
    ASSERT_EQ(row->product().id, "p02");
    row->deleteButton()->click();
    ASSERT_TRUE(confirmOpenDialog());
    ASSERT_TRUE(answerAdminPassword());
    EXPECT_TRUE(TestEnv::waitUntil([&] {
        return TestEnv::lastMessage(window.get()) ==
               QString::fromUtf8("Cannot delete — this product has 2 sale record(s).");
    }));
    EXPECT_EQ(db.count("products"), 3);
    EXPECT_TRUE(rowNames().contains("P02"));
}

TEST_F(ProductsPage, DeletingNeedsConfirmationAndTheAdministratorPassword) {
    seedProducts(3);
    openPage();
    // password not given: nothing changes, no message
    list()->rows()[0]->deleteButton()->click();
    ASSERT_TRUE(confirmOpenDialog());
    ASSERT_TRUE(answerAdminPassword(false));
    TestEnv::flushEvents();
    EXPECT_EQ(db.count("products"), 3);
    EXPECT_EQ(rowNames().size(), 3);
    EXPECT_TRUE(snackText().isEmpty());

    list()->rows()[0]->deleteButton()->click();
    ASSERT_TRUE(confirmOpenDialog());
    ASSERT_TRUE(answerAdminPassword());
    TestEnv::waitUntil([&] { return rowNames().size() == 2; });
    EXPECT_EQ(db.count("products"), 2);
    EXPECT_EQ(rowNames(), (QStringList{"P02", "P01"}));
}

TEST_F(ProductsPage, ViewOpensTheDetailsWithCharacteristicValues) {
    seedProducts(1);
    addCharacteristic("c1", "Colour", "text", 1, 1, 0);
    addCharacteristic("c2", "Volume", "number", 1, 0, 1);
    db.exec("INSERT INTO product_characteristic_values (id, product_id, characteristic_id, text_val) "
            "VALUES ('v1', 'p01', 'c1', 'Blue')");
    db.exec("UPDATE products SET selling_price = 10, cost_price = 7.5 WHERE id = 'p01'");
    openPage();
    list()->rows()[0]->viewButton()->click();
    ProductDetailsDialog* dialog = nullptr;
    TestEnv::waitUntil([&] {
        dialog = window->findChild<ProductDetailsDialog*>();
        return dialog && dialog->isVisible();
    });
    ASSERT_NE(dialog, nullptr);
    const QStringList texts = dialog->shownTexts();
    for (const char* expected : {"P01", "Pricing", "E£ 10.00", "E£ 7.50", "25.0%", "Inventory", "1 Piece", "Colour",
                                 "Blue", "Volume", "2 Characteristics · 1 Filled · 1 Missing"}) {
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
    }
    EXPECT_TRUE(texts.contains("—"));  // the unset volume
    dialog->reject();
    TestEnv::flushEvents();
    const QString log = TestEnv::readDebugLog();
    EXPECT_TRUE(log.contains("ProductList._viewProduct: START productId=p01, categoryId=1, category=\"Drinks\""));
    EXPECT_TRUE(log.contains("categoryCharacteristics=2 ([c1, c2]), characteristicValues=1 ([c1]), optionKeys=[]"));
}

TEST_F(ProductsPage, ThePendingCreateProductActionRunsOnceAndIsCleared) {
    seedProducts(1);
    auto home = std::make_shared<HomeCubit>();
    home->openProductsForCreate();
    openPage(QSize(1280, 720), home);
    TestEnv::waitUntil([&] { return home->state().action == PageAction::none; });
    EXPECT_EQ(home->state().action, PageAction::none);
    EXPECT_EQ(rowNames(), QStringList{"P01"});
}

TEST_F(ProductsPage, TheSortButtonShowsInBothArrangementsAfterTheViewToggle) {
    seedProducts(2);
    openPage(QSize(600, 700));
    EXPECT_FALSE(screen->filterBar()->isWide());
    EXPECT_TRUE(screen->filterBar()->sortButton()->isVisible());
    window->resize(1280, 720);
    TestEnv::flushEvents();
    ProductFilterBar* bar = screen->filterBar();
    EXPECT_TRUE(bar->isWide());
    EXPECT_TRUE(bar->sortButton()->isVisible());
    EXPECT_TRUE(bar->searchBar()->isVisible());
    // one row: the sort button follows the view toggle
    const QRect toggle(bar->viewToggle()->mapTo(bar, QPoint(0, 0)), bar->viewToggle()->size());
    const QRect sort(bar->sortButton()->mapTo(bar, QPoint(0, 0)), bar->sortButton()->size());
    EXPECT_GT(sort.left(), toggle.right());
    EXPECT_TRUE(sort.intersects(QRect(0, toggle.top(), bar->width(), toggle.height())));
}

TEST_F(ProductsPage, CategoriesAreAddedAndDeletedFromTheirFilter) {
    seedProducts(2);
    db.exec("INSERT INTO categories (id, name) VALUES (3, 'Unused')");
    openPage();
    CategoryFilterDropdown* filter = screen->filterBar()->categoryFilter();
    TestEnv::waitUntil([&] { return filter->dropdown()->items().size() == 3; });

    filter->dropdown()->dispatch({FilterDropdown::MenuActionType::add, std::nullopt});
    AddCategoryDialog* dialog = nullptr;
    TestEnv::waitUntil([&] { return (dialog = window->findChild<AddCategoryDialog*>()) && dialog->isVisible(); });
    ASSERT_NE(dialog, nullptr);
    dialog->nameField()->setText("   ");
    dialog->submitButton()->click();
    TestEnv::flushEvents();
    EXPECT_FALSE(dialog->nameField()->errorText().isEmpty());  // refused before the holder sees it
    EXPECT_EQ(db.count("categories"), 3);
    dialog->nameField()->setText("  Bakery ");
    dialog->submitButton()->click();
    TestEnv::waitUntil([&] { return !window->findChild<AddCategoryDialog*>(); });
    EXPECT_EQ(db.scalar("SELECT name FROM categories WHERE id = 4"), "Bakery");
    TestEnv::waitUntil([&] { return filter->dropdown()->items().size() == 4; });

    // deleting asks for confirmation only
    filter->dropdown()->dispatch(
        {FilterDropdown::MenuActionType::remove, DropdownItem{QVariant::fromValue<qint64>(3), "Unused"}});
    ASSERT_TRUE(confirmOpenDialog());
    TestEnv::waitUntil([&] { return filter->dropdown()->items().size() == 3; });
    EXPECT_EQ(db.count("categories"), 3);

    // a category in use stays, with the holder's message
    filter->dropdown()->dispatch(
        {FilterDropdown::MenuActionType::remove, DropdownItem{QVariant::fromValue<qint64>(1), "Drinks"}});
    ASSERT_TRUE(confirmOpenDialog());
    TestEnv::waitUntil([&] { return !snackText().isEmpty(); });
    EXPECT_EQ(db.count("categories"), 3);
}

TEST_F(ProductsPage, UnitsAreEditedWithTheirSymbol) {
    seedProducts(1);
    openPage();
    UnitFilterDropdown* filter = screen->filterBar()->unitFilter();
    TestEnv::waitUntil([&] { return filter->dropdown()->items().size() == 2; });
    filter->dropdown()->dispatch(
        {FilterDropdown::MenuActionType::edit, DropdownItem{QVariant::fromValue<qint64>(2), "Kilogram"}});
    AddUnitDialog* dialog = nullptr;
    TestEnv::waitUntil([&] { return (dialog = window->findChild<AddUnitDialog*>()) && dialog->isVisible(); });
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->symbolField()->text(), "kg");
    dialog->nameField()->setText("Kilo");
    dialog->submitButton()->click();
    TestEnv::waitUntil([&] { return !window->findChild<AddUnitDialog*>(); });
    EXPECT_EQ(db.scalar("SELECT name || '/' || symbol FROM units WHERE id = 2"), "Kilo/kg");
}

}  // namespace

// "Print labels" shows only where the program prints labels, and asks for them.
TEST_F(ProductsPage, PrintLabelsAsksForLabelsWhereTheProgramOffersThem) {
    seedProducts(2);
    openPage();
    EXPECT_EQ(screen->labelsButton(), nullptr);
    window.reset();

    int asked = 0;
    LabelRequests::setOpener([&](QWidget*, QList<LabelRequest> requests) {
        EXPECT_TRUE(requests.isEmpty());
        ++asked;
    });
    openPage();
    ASSERT_NE(screen->labelsButton(), nullptr);
    EXPECT_TRUE(screen->labelsButton()->isVisible());
    QTest::mouseClick(screen->labelsButton(), Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    LabelRequests::setOpener({});
}
