#include "pos_screen_fixture.h"

#include "core/widgets/thumbnail_cache.h"
#include "core/widgets/thumbnail_files.h"
#include "support/scanner_keys.h"
#include "support/scoped_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QScopeGuard>

#include "core/documents/document_files.h"
#include "core/documents/receipt_printer.h"
#include "core/format/currency_formatter.h"
#include "core/localization/localization.h"
#include "core/services/sound/sound_service.h"
#include "core/state/blind_counts.h"
#include "core/state/effective_settings.h"
#include "core/state/other_tills_writes.h"
#include "core/utils/scale_code.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_icon_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/sidebar/side_bar_layout.h"
#include "features/pos/presentation/dialogs/payment_dialogs.h"
#include "features/pos/presentation/documents/sale_receipt.h"
#include "features/pos/presentation/widgets/customer_card.h"
#include "features/pos/presentation/widgets/pos_search_bar.h"
#include "features/pos/presentation/widgets/pos_theme_colors.h"
#include "features/pos/presentation/widgets/sales_insight_card.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QSemaphore>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <SQLiteCpp/Database.h>

using pos::ProductGrid;

TEST(PosProductGrid, ColumnsFollowTheWidth) {
    struct Case {
        int width;
        int columns;
    };
    // A column per 180 (170 of tile and 10 between), 32 around the grid.
    for (const Case& c : {Case{300, 2}, Case{561, 2}, Case{562, 3}, Case{741, 3}, Case{742, 4}, Case{1461, 7},
                          Case{1462, 8}, Case{5000, 8}})
        EXPECT_EQ(ProductGrid::_columnsForWidth(c.width), c.columns) << c.width;
}

TEST(PosThemeColorsTest, BlendsEveryRoleAndKeepsItselfWithoutAnotherSet) {
    const auto& light = pos::PosThemeColors::light();
    const auto& dark = pos::PosThemeColors::dark();
    EXPECT_EQ(light.lerp(&dark, 0), light);
    EXPECT_EQ(light.lerp(&dark, 1), dark);
    EXPECT_EQ(light.lerp(nullptr, 0.5), light);
    const auto half = light.lerp(&dark, 0.5);
    EXPECT_EQ(half.accentPressed, QColor(0x0039B3));  // the same in both sets
    EXPECT_NE(half.surface, light.surface);
    EXPECT_NE(half.surface, dark.surface);
    EXPECT_EQ(light.accent, QColor(0x0041C8));
    EXPECT_EQ(dark.textMuted, QColor(0x6B7280));
}

TEST(PosInsightCard, BarsShareOfTheLargest) {
    using P = TopSellingProduct;
    EXPECT_EQ(pos::SalesInsightCard::barShares(
                  {P{QStringLiteral("a"), 248}, P{QStringLiteral("b"), 194}, P{QStringLiteral("c"), 162}}),
              (std::vector<double>{1.0, 194 / 248.0, 162 / 248.0}));
    EXPECT_EQ(pos::SalesInsightCard::barShares({P{QStringLiteral("a"), 0}}), (std::vector<double>{0.0}));
}

using PosScreenTest = PosScreenFixture;

TEST_F(PosScreenTest, InsightCardWhereItFitsAndTheTwoToggles) {
    insertProduct("p", "Tea", 5, 2, 3);
    openPage(QSize(1540, 860));
    // 1540 - 421 (divider and cart) - 16 of margins leaves 1103 for the product area.
    ASSERT_GE(grid()->width(), 900);
    EXPECT_TRUE(screen->insightCard()->isVisible());
    EXPECT_EQ(screen->insightCard()->width(), std::clamp(grid()->width() / 4, 230, 240));
    EXPECT_EQ(grid()->tiles()->columns(),
              ProductGrid::_columnsForWidth(grid()->width() - screen->insightCard()->width()));

    screen->cartToggle()->click();  // cart off, insight card stays
    EXPECT_FALSE(screen->cartShown());
    EXPECT_TRUE(screen->insightWanted());
    EXPECT_FALSE(cart()->isVisible());
    screen->cartToggle()->click();  // cart on again: insight off
    EXPECT_TRUE(screen->cartShown());
    EXPECT_FALSE(screen->insightWanted());
    TestEnv::flushEvents();
    EXPECT_FALSE(screen->insightCard()->isVisible());

    screen->analyticsToggle()->click();
    EXPECT_TRUE(screen->insightWanted());
    EXPECT_FALSE(screen->cartShown());
    // Too narrow an area: no card, even when wanted.
    TestEnv::flushEvents();
    window->resize(window->width() - (grid()->width() - 899), window->height());
    TestEnv::flushEvents();
    ASSERT_EQ(grid()->width(), 899);
    EXPECT_FALSE(grid()->insightShown());
    EXPECT_FALSE(screen->insightCard()->isVisible());
}

TEST_F(PosScreenTest, SellingAsANewUserWould) {
    insertProduct("p", "Tea", 5, 2, 3, "TEA-1");
    insertProduct("q", "Sold out", 0, 1, 2);
    openPage();
    ASSERT_EQ(grid()->currentView(), grid()->tiles());

    // An out-of-stock tile ignores taps.
    tapTile("q");
    EXPECT_FALSE(screen->posCubit()->state().cart);

    tapTile("p");
    ASSERT_TRUE(cartUnits(1));
    ASSERT_EQ(cart()->rows().size(), 1);
    cart()->rows().first()->plusButton()->click();
    ASSERT_TRUE(cartUnits(2));
    ASSERT_EQ(cart()->rows().size(), 1);
    EXPECT_EQ(cart()->rows().first()->quantityText(), QStringLiteral("2"));
    EXPECT_EQ(cart()->itemCount(), 1);  // lines, not units: the line's quantity says those

    // The remove link answers only under the mouse.
    cart()->rows().first()->removeLink()->click();
    TestEnv::flushEvents();
    EXPECT_EQ(cart()->rows().size(), 1);

    cart()->paymentButtons()->tile(PaymentMethod::card)->click();
    EXPECT_EQ(screen->paymentMethod(), PaymentMethod::card);

    // Cancelling writes nothing and keeps the cart.
    auto* dialog = openConfirmation();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->rowTexts().at(1).second, QStringLiteral("1"));  // its items: one line of two
    EXPECT_EQ(dialog->rowTexts().at(2).second, trKey("pos.payment.card"));
    dialog->cancelButton()->click();
    TestEnv::flushEvents();
    EXPECT_EQ(database.count("sales"), 0);
    EXPECT_EQ(cart()->rows().size(), 1);

    dialog = openConfirmation();
    ASSERT_TRUE(dialog);
    dialog->confirmButton()->click();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return database.count("sales") == 1; }));
    ASSERT_TRUE(
        TestEnv::waitUntil([&] { return TestEnv::lastMessage(window.get()) == trKey("pos.saleCompletedSuccess"); }));
    EXPECT_EQ(database.scalar("SELECT payment_method FROM sales"), "card");
    EXPECT_TRUE(cart()->rows().isEmpty());
    EXPECT_FALSE(cart()->completeButton()->isEnabled());
    EXPECT_EQ(screen->paymentMethod(), PaymentMethod::cash);  // the next sale starts on cash

    // The tile's stock drops and the insight card counts the sale.
    ASSERT_TRUE(TestEnv::waitUntil([&] {
        const int row = rowOf("p");
        return row >= 0 && grid()->model()->product(row)->currentStock == 3.0;
    }));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return screen->insightCard()->insight().unitsSold == 2; }));
    EXPECT_EQ(screen->insightCard()->insight().salesAmount, 6);
    EXPECT_EQ(screen->insightCard()->topProductNames(), QStringList{QStringLiteral("Tea")});
}

// Another till's sale reaches this till's file through the shop server: the open counter's
// tile shows the stock left, and a counter that was hidden shows it once it is shown again.
TEST_F(PosScreenTest, AnotherTillsSaleMovesTheStockTheCounterShows) {
    OtherTillsWrites::instance().setGathering(0);
    insertProduct("p", "Tea", 5, 2, 3, "TEA-1");
    openPage();
    const auto stockIs = [&](double stock) {
        return TestEnv::waitUntil([&] {
            const int row = rowOf("p");
            return row >= 0 && grid()->model()->product(row)->currentStock == stock;
        });
    };
    ASSERT_TRUE(stockIs(5));

    database.exec("UPDATE products SET current_stock = 4 WHERE id = 'p'");
    OtherTillsWrites::announce();
    EXPECT_TRUE(stockIs(4));

    window->hide();
    database.exec("UPDATE products SET current_stock = 1 WHERE id = 'p'");
    OtherTillsWrites::announce();
    TestEnv::flushEvents();
    window->show();
    EXPECT_TRUE(stockIs(1));
}

// The home at 1440 x 900 with its navigation column open: the cashier sees at least twelve
// whole products, and tiles stay as tall as their content whatever their width.
TEST_F(PosScreenTest, TwelveProductsShowWholeAtTheCountersWindowSize) {
    for (int i = 0; i < 30; ++i)
        insertProduct("p" + std::to_string(i), "Dark chocolate bar with almonds 100 g no " + std::to_string(i), 5, 1,
                      2);
    openPage(QSize(1440, 900), SideBarLayout::expandedWidth);
    auto* tiles = grid()->tiles();
    auto whole = [&] {
        int count = 0;
        for (int row = 0; row < grid()->model()->rowCount(); ++row)
            if (tiles->viewport()->rect().contains(tiles->tileRect(row))) ++count;
        return count;
    };
    EXPECT_GE(whole(), 12) << "columns " << tiles->columns() << ", tile " << tiles->tileRect(0).height();
    const int height = tiles->tileRect(0).height();
    for (const QSize size : {QSize(1920, 1080), QSize(1440, 900)}) {
        window->resize(size);
        TestEnv::flushEvents();
        EXPECT_GE(whole(), 12) << size.width();
        EXPECT_EQ(tiles->tileRect(0).height(), height) << size.width();
        // Every column the width makes room for is filled before the next row.
        const int last = tiles->columns() - 1;
        EXPECT_EQ(tiles->tileRect(last).top(), tiles->tileRect(0).top()) << size.width();
        EXPECT_GT(tiles->tileRect(last + 1).top(), tiles->tileRect(0).top()) << size.width();
    }
}

TEST_F(PosScreenTest, ATilesPictureIsReadOffTheWindowsThreadAndShowsWhenIn) {
    insertProduct("p1", "Strawberries", 5, 1, 2);
    QImage photo(3000, 4000, QImage::Format_RGB32);
    photo.fill(QColor(0xd0, 0x10, 0x10));
    const QString path = QDir(database.folder()).filePath("berries.jpg");
    ASSERT_TRUE(photo.save(path));
    database.exec("UPDATE products SET image_url = '" + path.toStdString() + "'");
    ThumbnailCache& cache = ThumbnailCache::instance();
    cache.clear();
    cache.setHeld(true);
    const auto release = qScopeGuard([&] { cache.setHeld(false); });
    openPage();
    auto* tiles = grid()->tiles();
    ASSERT_EQ(grid()->model()->rowCount(), 1);
    // the picture box's middle: 10 of margin and 10 of padding, 64 high
    const QRect tile = tiles->tileRect(0);
    const QPoint middle(tile.center().x(), tile.top() + 5 + 10 + 32);
    const auto photoShown = [&] {
        const QColor c(tiles->viewport()->grab().toImage().pixel(middle));
        return c.red() > 0xb0 && c.green() < 0x40 && c.blue() < 0x40;
    };
    EXPECT_FALSE(photoShown());  // its icon, painted without waiting for the picture
    cache.setHeld(false);
    ASSERT_TRUE(TestEnv::waitUntil(photoShown));
    EXPECT_TRUE(QFileInfo::exists(ThumbnailFiles::pathFor(path)));
}

// A typed quantity goes through the same stock check as the plus button; anything else
// puts the line's quantity back.
TEST_F(PosScreenTest, ACartLineTakesATypedQuantity) {
    const std::string name = "Mineral Water 1.5 L, sparkling, from the mountain spring";
    insertProduct("p", name, 5, 2, 3);
    openPage(QSize(1440, 900), SideBarLayout::expandedWidth);
    tapTile("p");
    ASSERT_TRUE(cartUnits(1));
    struct Case {
        const char* typed;
        int units;
        bool refused;
    };
    for (const Case& c : {Case{"3", 3, false}, Case{"abc", 3, false}, Case{"0", 3, false}, Case{"", 3, false},
                          Case{"9", 3, true}, Case{" 2 ", 2, false}, Case{"\u0664", 4, false}}) {
        ASSERT_EQ(cart()->rows().size(), 1);
        QLineEdit* field = cart()->rows().first()->quantityField();
        QTest::mouseClick(field, Qt::LeftButton);
        field->selectAll();
        field->insert(QString::fromUtf8(c.typed));  // as typed, in any script
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_TRUE(cartUnits(c.units)) << c.typed;
        TestEnv::flushEvents();
        ASSERT_EQ(cart()->rows().size(), 1);
        EXPECT_EQ(cart()->rows().first()->quantityText(), QString::number(c.units)) << c.typed;
        const QString refusal =
            QStringLiteral("Cannot add more \"%1\": not enough stock.").arg(QString::fromStdString(name));
        if (c.refused) {
            EXPECT_TRUE(TestEnv::waitUntil([&] { return snackText() == refusal; })) << snackText().toStdString();
        }
    }

    // The long name takes two lines with the whole of it as tooltip; the quantity controls
    // are whole.
    auto* row = cart()->rows().first();
    EXPECT_EQ(row->nameLabel()->toolTip(), QString::fromStdString(name));
    EXPECT_GT(row->nameLabel()->height(), row->nameLabel()->lineBoxHeight() * 1.5);
    for (QWidget* control : {static_cast<QWidget*>(row->minusButton()), static_cast<QWidget*>(row->plusButton()),
                             static_cast<QWidget*>(row->quantityField())}) {
        EXPECT_EQ(control->visibleRegion().boundingRect(), control->rect())
            << control->metaObject()->className() << " " << control->geometry().x() << "," << control->geometry().y()
            << " " << control->width() << "x" << control->height() << " in " << control->parentWidget()->width() << "x"
            << control->parentWidget()->height() << " row " << row->width() << "x" << row->height();
        EXPECT_TRUE(row->rect().contains(QRect(control->mapTo(row, QPoint(0, 0)), control->size())));
    }
}

// At the counter's smaller window the cart keeps the line just added or changed in view.
TEST_F(PosScreenTest, TheCartShowsTheLineJustAddedOrChanged) {
    for (int i = 0; i < 12; ++i)
        insertProduct("p" + std::to_string(i), "Product " + std::to_string(i), 20, 1, 2, "C-" + std::to_string(i));
    openPage(QSize(1366, 768), SideBarLayout::expandedWidth);
    QLineEdit* field = screen->searchBar()->field();
    auto scan = [&](const QString& code) {
        QTest::keyClicks(field, code);
        QTest::keyClick(field, Qt::Key_Return);
    };
    auto whole = [&](const QString& id) {
        for (pos::CartItemRow* row : cart()->rows())
            if (row->productId() == id && row->isVisible()) return row->visibleRegion().boundingRect() == row->rect();
        return false;
    };
    for (int i = 0; i < 12; ++i) {
        scan(QStringLiteral("C-%1").arg(i));
        ASSERT_TRUE(cartUnits(i + 1));
        EXPECT_TRUE(TestEnv::waitUntil([&] { return whole(QStringLiteral("p%1").arg(i)); })) << i;
    }
    ASSERT_GT(cart()->linesArea()->verticalScrollBar()->maximum(), 0);  // the lines overflow
    ASSERT_FALSE(whole(QStringLiteral("p0")));
    scan(QStringLiteral("C-0"));  // a line out of view changes
    ASSERT_TRUE(cartUnits(13));
    EXPECT_TRUE(TestEnv::waitUntil([&] { return whole(QStringLiteral("p0")); }));
    cart()->rows().last()->plusButton()->click();
    ASSERT_TRUE(cartUnits(14));
    EXPECT_TRUE(TestEnv::waitUntil([&] { return whole(QStringLiteral("p11")); }));
}

// The categories chip narrows the tiles to one category, together with the search; a scan
// still finds a product of any category.
TEST_F(PosScreenTest, TheCategoriesChipFiltersTheProducts) {
    database.exec("INSERT INTO categories (id, name) VALUES (2, 'Snacks')");
    insertProduct("tea", "Tea", 5, 2, 3, "TEA-1");
    insertProduct("juice", "Juice", 5, 2, 3, "JUI-1");
    insertProduct("crisps", "Crisps", 5, 1, 2, "CRI-1");
    database.exec("UPDATE products SET category_id = 2 WHERE id = 'crisps'");
    openPage();
    auto* bar = screen->searchBar();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return bar->categories().size() == 2; }));
    EXPECT_EQ(bar->categories(), (QStringList{QStringLiteral("Drinks"), QStringLiteral("Snacks")}));
    auto shown = [&] {
        QStringList names;
        for (int row = 0; row < grid()->model()->rowCount(); ++row) names << grid()->model()->product(row)->name;
        names.sort();
        return names;
    };
    auto choose = [&](const QString& text) {
        for (QAction* action : bar->categoriesMenu()->actions())
            if (action->text() == text) action->trigger();
        TestEnv::flushEvents();
    };
    struct Case {
        QString menuEntry;
        QString search;
        QStringList names;
    };
    for (const Case& c :
         {Case{QStringLiteral("Snacks"), {}, {QStringLiteral("Crisps")}},
          Case{QStringLiteral("Drinks"), {}, {QStringLiteral("Juice"), QStringLiteral("Tea")}},
          Case{QStringLiteral("Drinks"), QStringLiteral("te"), {QStringLiteral("Tea")}},
          Case{
              trKey("pos.categories.all"), QStringLiteral("i"), {QStringLiteral("Crisps"), QStringLiteral("Juice")}}}) {
        choose(c.menuEntry);
        bar->field()->setText(c.search);
        TestEnv::flushEvents();
        EXPECT_EQ(shown(), c.names) << c.menuEntry.toStdString() << " " << c.search.toStdString();
    }
    choose(QStringLiteral("Snacks"));
    EXPECT_EQ(bar->categoriesChip()->text(), QStringLiteral("Snacks"));
    bar->field()->clear();
    QTest::keyClicks(bar->field(), QStringLiteral("TEA-1"));
    QTest::keyClick(bar->field(), Qt::Key_Return);
    EXPECT_TRUE(cartUnits(1));

    // No customer records: the edit button says so instead of doing nothing.
    QPushButton* edit = cart()->customerCard()->editButton();
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_EQ(edit->toolTip(), trKey("pos.cart.editCustomerUnavailable"));
}

TEST_F(PosScreenTest, StockRefusalShowsTheEnglishMessageOnce) {
    insertProduct("p", "Tea", 1, 2, 3);
    openPage();
    tapTile("p");
    tapTile("p");
    EXPECT_TRUE(TestEnv::waitUntil(
        [&] { return TestEnv::lastMessage(window.get()) == QStringLiteral("Cannot add \"Tea\": not enough stock."); }));
    EXPECT_EQ(screen->posCubit()->state().totalQuantity(), 1);
}

TEST_F(PosScreenTest, CompleteSaleWaitsForTheWriteToAnswer) {
    insertProduct("p", "Tea", 5, 2, 3);
    openPage();
    tapTile("p");
    ASSERT_TRUE(cartUnits(1));
    const std::string saleId = screen->posCubit()->state().cart->id.toStdString();

    // The database worker is held, so the sale's write waits behind it; meanwhile a sale
    // of the same id appears, so the write fails and the cart stays.
    QSemaphore started;
    QSemaphore release;
    auto held = database.service().run([&started, &release, saleId](SQLite::Database& db) {
        started.release();
        release.acquire();
        db.exec("INSERT INTO sales (id, subtotal, discount_amount, tax_amount, total_amount, created_at, updated_at, "
                "payment_method, status) VALUES ('" +
                saleId + "', 3, 0, 0, 3, '2025-01-01 10:00:00', '2025-01-01 10:00:00', 'cash', 'completed')");
    });
    started.acquire();
    auto* dialog = openConfirmation();
    ASSERT_TRUE(dialog);
    dialog->confirmButton()->click();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return screen->posCubit()->state().status == PosStatus::loading; }));
    EXPECT_FALSE(cart()->completeButton()->isEnabled());
    cart()->completeButton()->click();  // no second confirmation while the sale is written
    TestEnv::flushEvents();
    for (auto* open : window->findChildren<pos::CompleteSaleDialog*>()) EXPECT_FALSE(open->isVisible());

    release.release();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return held.isFinished(); }));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return screen->posCubit()->state().status == PosStatus::failure; }));
    EXPECT_TRUE(cart()->completeButton()->isEnabled());
    EXPECT_EQ(cart()->rows().size(), 1);
    EXPECT_EQ(database.count("sales"), 1);
    EXPECT_EQ(database.count("sale_items"), 0);
}

// A till of a shop whose file was restored without its counters' copy cannot be sure of its
// numbers: the sale is refused with the way out, in the user's language, and the cart stays.
TEST_F(PosScreenTest, ATillThatMustCheckItsNumbersRefusesTheSaleWithTheWayOut) {
    insertProduct("p", "Tea", 5, 2, 3);
    database.exec("UPDATE till SET joined = 1");
    QFile::remove(database.path() + QStringLiteral(".till-counters"));
    openPage();
    tapTile("p");
    ASSERT_TRUE(cartUnits(1));
    auto* dialog = openConfirmation();
    ASSERT_TRUE(dialog);
    dialog->confirmButton()->click();
    EXPECT_TRUE(TestEnv::waitUntil([&] { return snackText() == trKey("pos.numbersUnchecked"); }))
        << snackText().toStdString();
    EXPECT_EQ(database.count("sales"), 0);
    EXPECT_EQ(cart()->rows().size(), 1);
}

// A seller's name or VAT number longer than the invoice's QR code holds (settings restored
// or edited by hand, past the settings page's check) refuses the sale, naming the setting in
// the user's language: no sale, no invoice without its code, and the cart stays to sell again
// once the setting is shortened.
TEST_F(PosScreenTest, ATaxInvoiceSettingTooLongForTheQrCodeRefusesTheSaleNamingIt) {
    ScopedSettings scoped;
    const struct {
        const char* what;
        QString sellerName;
        QString vatNumber;
        const char* message;
    } cases[] = {
        {"a name of 128 Arabic letters (256 bytes)", QString(128, QChar(0x0645)), QStringLiteral("300000000000003"),
         "pos.sellerNameTooLong"},
        {"a VAT number of 256 digits", QStringLiteral("متجر"), QString(256, QLatin1Char('3')), "pos.vatNumberTooLong"},
    };
    insertProduct("p", "Tea", 5, 2, 3);
    openPage();
    for (const auto& tooLong : cases) {
        SCOPED_TRACE(tooLong.what);
        EffectiveSettingsValues values = EffectiveSettings::current();
        values.issueTaxInvoices = true;
        values.sellerNameArabic = tooLong.sellerName;
        values.vatNumber = tooLong.vatNumber;
        EffectiveSettings::instance().set(values);
        if (cart()->rows().isEmpty()) tapTile("p");
        // The changed settings are read again before the cart takes the line.
        ASSERT_TRUE(TestEnv::waitUntil([&] { return cart()->rows().size() == 1; }));
        auto* dialog = openConfirmation();
        ASSERT_TRUE(dialog);
        dialog->confirmButton()->click();
        EXPECT_TRUE(TestEnv::waitUntil([&] { return snackText() == trKey(tooLong.message); }))
            << snackText().toStdString();
        EXPECT_EQ(database.count("sales"), 0);
        EXPECT_EQ(database.scalar("SELECT count(*) FROM tax_documents"), "0");
        EXPECT_EQ(cart()->rows().size(), 1);
    }
    // 127 Arabic letters (254 bytes) fit: the same cart is sold with its invoice and its code.
    EffectiveSettingsValues values = EffectiveSettings::current();
    values.sellerNameArabic = QString(127, QChar(0x0645));
    values.vatNumber = QStringLiteral("300000000000003");
    EffectiveSettings::instance().set(values);
    auto* dialog = openConfirmation();
    ASSERT_TRUE(dialog);
    dialog->confirmButton()->click();
    EXPECT_TRUE(TestEnv::waitUntil([&] { return database.count("sales") == 1; }));
    EXPECT_EQ(database.scalar("SELECT json_extract(content, '$.code') <> '' FROM tax_documents"), "1");
}

TEST_F(PosScreenTest, EmptyStatesAndSearch) {
    home = std::make_shared<HomeCubit>();
    openPage();
    EXPECT_EQ(grid()->currentView(), grid()->emptyState());
    EXPECT_EQ(grid()->emptyState()->message(), trKey("pos.product.noProductsAvailable"));
    // An empty catalogue leads to adding its first product.
    AppButton* add = grid()->emptyState()->addProductButton();
    ASSERT_NE(add, nullptr);
    EXPECT_TRUE(add->isVisible());
    EXPECT_EQ(add->text(), trKey("pos.product.addFirstProduct"));
    add->click();
    EXPECT_EQ(home->state().index, HomeDestination::products);
    EXPECT_EQ(home->state().action, PageAction::createProduct);
    EXPECT_FALSE(cart()->completeButton()->isEnabled());
    EXPECT_TRUE(cart()->emptyMessage()->isVisible());
    EXPECT_EQ(cart()->summary()->rowTexts().size(), 3);  // subtotal, discount, payable

    window.reset();
    insertProduct("p", "Tea", 5, 2, 3, "TEA-1");
    openPage();
    screen->searchBar()->field()->setText(QStringLiteral("  nothing like it "));
    TestEnv::flushEvents();
    EXPECT_EQ(grid()->currentView(), grid()->emptyState());
    EXPECT_EQ(grid()->emptyState()->message(), trKey("pos.product.tryAnotherSearch"));
    EXPECT_FALSE(grid()->emptyState()->addProductButton()->isVisible());  // the catalogue is not empty
    screen->searchBar()->field()->setText(QStringLiteral("tea-1"));
    TestEnv::flushEvents();
    EXPECT_EQ(grid()->currentView(), grid()->tiles());
    EXPECT_EQ(grid()->model()->rowCount(), 1);
}

TEST_F(PosScreenTest, TaxRowWhenTaxIsOn) {
    setTax(true, 14.5);
    insertProduct("p", "Tea", 5, 2, 100);
    openPage();
    tapTile("p");
    ASSERT_TRUE(cartUnits(1));
    ASSERT_EQ(cart()->summary()->rowTexts().size(), 4);
    EXPECT_EQ(cart()->summary()->rowTexts().at(2).first,
              trKey("pos.summary.taxLabel", {{QStringLiteral("percent"), QStringLiteral("15")}}));
}

// A keyboard-wedge scanner types the code and Enter into whatever has the focus.
TEST_F(PosScreenTest, AScannerAddsByBarcodeOrSkuWithoutAClick) {
    insertProduct("p", "Tea", 10, 2, 3, "TEA-1");
    insertProduct("q", "Sold out", 0, 1, 2, "OUT-1");
    database.exec("UPDATE products SET barcode = '4006381333931' WHERE id = 'p'");
    database.exec("UPDATE products SET barcode = '5000000000001' WHERE id = 'q'");
    openPage();
    QLineEdit* field = screen->searchBar()->field();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return field->hasFocus(); }));
    auto scan = [&](const QString& text) {
        QTest::keyClicks(QApplication::focusWidget(), text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        TestEnv::flushEvents();
    };

    scan(QStringLiteral(" 4006381333931 "));
    ASSERT_TRUE(cartUnits(1));
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(field->hasFocus());

    struct Case {
        const char* typed;
        int units;  // in the cart afterwards
    };
    for (const Case& c : {Case{"3*4006381333931", 4}, Case{"TEA-1", 5}, Case{"2 * TEA-1", 7}}) {
        scan(QString::fromLatin1(c.typed));
        EXPECT_TRUE(cartUnits(c.units)) << c.typed;
        EXPECT_TRUE(field->text().isEmpty()) << c.typed;
    }

    // Nothing matches exactly (a part of a code is no code): the text stays selected for
    // the next scan to replace, and the cart stays.
    for (const char* unknown : {"400638133393", "tea-1"}) {
        scan(QString::fromLatin1(unknown));
        const QString message = trKey("pos.scan.unknownCode", {{"code", QString::fromLatin1(unknown)}});
        EXPECT_TRUE(TestEnv::waitUntil([&] { return TestEnv::lastMessage(window.get()) == message; })) << unknown;
        EXPECT_EQ(field->selectedText(), QString::fromLatin1(unknown));
        EXPECT_EQ(screen->posCubit()->state().totalQuantity(), 7);
        field->clear();
    }

    // Out of stock: refused with the stock.
    scan(QStringLiteral("5000000000001"));
    const QString soldOut = trKey("pos.scan.notEnoughStock", {{"name", "Sold out"}, {"quantity", 1}, {"stock", "0"}});
    ASSERT_TRUE(TestEnv::waitUntil([&] { return TestEnv::lastMessage(window.get()) == soldOut; }))
        << snackText().toStdString() << " " << screen->posCubit()->state().toString().toStdString();
    EXPECT_EQ(screen->posCubit()->state().totalQuantity(), 7);
    // More than the stock at once is refused whole.
    scan(QStringLiteral("4*TEA-1"));
    const QString short4 =
        trKey("pos.scan.notEnoughStockWithCart", {{"name", "Tea"}, {"quantity", 4}, {"stock", "10"}, {"inCart", 7}});
    ASSERT_TRUE(TestEnv::waitUntil([&] { return TestEnv::lastMessage(window.get()) == short4; }));
    EXPECT_EQ(screen->posCubit()->state().totalQuantity(), 7);

    // A click on a cart button hands the keyboard back to the search.
    cart()->rows().first()->minusButton()->click();
    ASSERT_TRUE(cartUnits(6));
    EXPECT_TRUE(TestEnv::waitUntil([&] { return field->hasFocus(); }));
}

// While a blind stock take counts a product the counter refuses what exceeds its stock as
// always, but never says how much there is; a product outside the count still says it.
TEST_F(PosScreenTest, ABlindCountsProductsAreRefusedWithoutTheirStock) {
    insertProduct("p", "Tea", 10, 2, 3, "TEA-1");
    insertProduct("q", "Sold out", 0, 1, 2, "OUT-1");
    insertProduct("r", "Coffee", 6, 2, 3, "COF-1");
    const auto uncounted = qScopeGuard([] {
        BlindCounts::publish({});
        TestEnv::flushEvents();
    });
    BlindCounts::publish({QStringLiteral("p"), QStringLiteral("q")});
    ASSERT_TRUE(TestEnv::waitUntil([] { return BlindCounts::instance().contains(QStringLiteral("q")); }));
    openPage();
    QLineEdit* field = screen->searchBar()->field();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return field->hasFocus(); }));
    const auto scan = [&](const QString& text) {
        field->clear();
        QTest::keyClicks(QApplication::focusWidget(), text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        TestEnv::flushEvents();
    };

    scan(QStringLiteral("3*TEA-1"));
    ASSERT_TRUE(cartUnits(3));
    struct Case {
        const char* typed;
        QString message;
        const char* stock;  // never in the message of a counted product
        double units;       // in the cart afterwards
    };
    const Case cases[] = {
        {"11*TEA-1",
         trKey("pos.scan.notEnoughStockCountedWithCart", {{"name", "Tea"}, {"quantity", 11}, {"inCart", 3}}), "10", 3},
        {"OUT-1", trKey("pos.scan.notEnoughStockCounted", {{"name", "Sold out"}, {"quantity", 1}}), "0", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        scan(QString::fromLatin1(c.typed));
        ASSERT_TRUE(TestEnv::waitUntil([&] { return TestEnv::lastMessage(window.get()) == c.message; }))
            << snackText().toStdString();
        EXPECT_FALSE(c.message.contains(QString::fromLatin1(c.stock))) << c.message.toStdString();
        EXPECT_EQ(screen->posCubit()->state().totalQuantity(), c.units);
        EXPECT_EQ(field->selectedText(), QString::fromLatin1(c.typed));
    }
    // Coffee is not counted: its refusal still gives its stock.
    scan(QStringLiteral("7*COF-1"));
    const QString coffee = trKey("pos.scan.notEnoughStock", {{"name", "Coffee"}, {"quantity", 7}, {"stock", "6"}});
    ASSERT_TRUE(TestEnv::waitUntil([&] { return TestEnv::lastMessage(window.get()) == coffee; }));
    // Once the count is posted, tea's refusal says its stock again.
    BlindCounts::publish({});
    ASSERT_TRUE(TestEnv::waitUntil([] { return BlindCounts::instance().isEmpty(); }));
    scan(QStringLiteral("11*TEA-1"));
    const QString tea =
        trKey("pos.scan.notEnoughStockWithCart", {{"name", "Tea"}, {"quantity", 11}, {"stock", "10"}, {"inCart", 3}});
    ASSERT_TRUE(TestEnv::waitUntil([&] { return TestEnv::lastMessage(window.get()) == tea; }));
}

TEST_F(PosScreenTest, SoundsConfirmAScanAnUnknownCodeAndASaleWhileSoundIsOn) {
    insertProduct("p", "Tea", 10, 2, 3, "TEA-1");
    QStringList played;
    SoundService::instance().setPlayer([&](const QString& file) { played << QFileInfo(file).fileName(); });
    openPage();
    QLineEdit* field = screen->searchBar()->field();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return field->hasFocus(); }));
    auto scan = [&](const QString& text) {
        field->clear();
        QTest::keyClicks(QApplication::focusWidget(), text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        TestEnv::flushEvents();
    };
    const QString scanned = QFileInfo(SoundService::file(SoundService::Cue::codeScanned)).fileName();
    const QString unknown = QFileInfo(SoundService::file(SoundService::Cue::unknownCode)).fileName();
    const QString sold = QFileInfo(SoundService::file(SoundService::Cue::saleCompleted)).fileName();
    EXPECT_EQ(QSet<QString>({scanned, unknown, sold}).size(), 3);

    scan(QStringLiteral("TEA-1"));
    ASSERT_TRUE(cartUnits(1));
    scan(QStringLiteral("NO-SUCH-CODE"));
    EXPECT_EQ(played, QStringList({scanned, unknown}));

    auto* dialog = openConfirmation();
    ASSERT_TRUE(dialog);
    dialog->confirmButton()->click();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return database.count("sales") == 1; }));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return played.size() == 3; }));
    EXPECT_EQ(played.last(), sold);

    // Silent with the setting off, whatever happens at the counter.
    EffectiveSettingsValues quiet = EffectiveSettings::current();
    quiet.soundEnabled = false;
    EffectiveSettings::instance().set(quiet);
    scan(QStringLiteral("TEA-1"));
    ASSERT_TRUE(cartUnits(1));
    scan(QStringLiteral("NO-SUCH-CODE"));
    dialog = openConfirmation();
    ASSERT_TRUE(dialog);
    dialog->confirmButton()->click();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return database.count("sales") == 2; }));
    TestEnv::flushEvents();
    EXPECT_EQ(played.size(), 3);
    SoundService::instance().setPlayer([](const QString&) {});
}

namespace {

pos::SaleCompletedDialog* completedDialog(pos::PosScreen* screen) {
    pos::SaleCompletedDialog* dialog = nullptr;
    TestEnv::waitUntil([&] {
        dialog = screen->completedDialog();
        return dialog && dialog->isVisible();
    });
    return dialog;
}

QString pdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

// Cash with what the customer handed over: the change shows before and after the sale,
// and the receipt printed from the confirmation carries the sale.
TEST_F(PosScreenTest, ACashSaleShowsTheChangeAndPrintsItsReceipt) {
    insertProduct("p", "Mineral Water 1.5 L", 10, 2, 7.5, "W-1");
    ScopedSettings scoped;
    EffectiveSettingsValues named = EffectiveSettings::current();
    named.storeName = QStringLiteral("Corner Shop");
    EffectiveSettings::instance().set(named);
    openPage();
    EXPECT_FALSE(cart()->paymentButtons()->printButton()->isEnabled());
    tapTile("p");
    tapTile("p");
    ASSERT_TRUE(cartUnits(2));
    auto* dialog = openConfirmation();
    ASSERT_TRUE(dialog);
    ASSERT_NE(dialog->cashStep(), nullptr);
    // Too little is refused; the quick amounts start at the exact total.
    dialog->cashStep()->field()->setText(QStringLiteral("10"));
    EXPECT_FALSE(dialog->confirmButton()->isEnabled());
    ASSERT_FALSE(dialog->cashStep()->quickButtons().isEmpty());
    EXPECT_EQ(dialog->cashStep()->quickButtons().first()->text(), CurrencyFormatter::format(15));
    dialog->cashStep()->field()->setText(QStringLiteral("20"));
    EXPECT_TRUE(dialog->confirmButton()->isEnabled());
    EXPECT_EQ(dialog->cashStep()->changeLabel()->text(),
              trKey("pos.cash.change", {{"amount", CurrencyFormatter::format(5)}}));
    dialog->confirmButton()->click();

    pos::SaleCompletedDialog* done = completedDialog(screen);
    ASSERT_NE(done, nullptr);
    ASSERT_NE(done->changeLabel(), nullptr);
    EXPECT_EQ(done->changeLabel()->text(), trKey("pos.cash.change", {{"amount", CurrencyFormatter::format(5)}}));
    EXPECT_EQ(database.scalar("SELECT method || ' ' || amount || ' ' || tendered FROM sale_payments"),
              "cash 15.0 20.0");

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("receipt.pdf"));
    ReceiptPrinter::setDialogOverride([pdf] { return std::optional<QString>(pdf); });
    done->printButton()->click();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return QFile::exists(pdf) && QFileInfo(pdf).size() > 0; }));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return TestEnv::lastMessage(window.get()) == Documents::savedText(pdf); }));
    ReceiptPrinter::setDialogOverride({});
    const QString text = pdfText(pdf);
    for (const QString& expected :
         {QStringLiteral("Corner Shop"), QStringLiteral("Mineral Water 1.5 L"), CurrencyFormatter::format(15),
          trKey("receipt.cashGiven"), CurrencyFormatter::format(20), trKey("receipt.change"),
          CurrencyFormatter::format(5)})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();

    done->newSaleButton()->click();
    EXPECT_TRUE(TestEnv::waitUntil(
        [&] { return screen->completedDialog() == nullptr || !screen->completedDialog()->isVisible(); }));
    EXPECT_TRUE(cart()->paymentButtons()->printButton()->isEnabled());
    // The next scan goes to the search field.
    EXPECT_TRUE(TestEnv::waitUntil([&] { return window->focusWidget() == screen->searchBar()->field(); }));
}

TEST_F(PosScreenTest, ASplitPaymentStoresAMixedSaleOfTwoPartsThatMakeTheTotal) {
    insertProduct("p", "Tea", 10, 2, 3);
    setTax(true, 14);
    openPage();
    tapTile("p");
    tapTile("p");
    tapTile("p");
    ASSERT_TRUE(cartUnits(3));
    const double total = screen->posCubit()->state().cart->totals.totalAmount;  // 10.26
    cart()->paymentButtons()->splitButton()->click();
    pos::SplitPaymentDialog* split = nullptr;
    ASSERT_TRUE(TestEnv::waitUntil([&] {
        split = window->findChild<pos::SplitPaymentDialog*>();
        return split && split->isVisible();
    }));
    struct Case {
        const char* cash;
        bool allowed;
    };
    for (const Case& c :
         {Case{"0", false}, Case{"10.26", false}, Case{"11", false}, Case{"abc", false}, Case{"4", true}}) {
        split->cashField()->setText(QString::fromLatin1(c.cash));
        EXPECT_EQ(split->confirmButton()->isEnabled(), c.allowed) << c.cash;
    }
    EXPECT_EQ(split->cardLabel()->text(), CurrencyFormatter::format(total - 4));
    // The cash part handed over as a note: change from it.
    split->tendered()->field()->setText(QStringLiteral("3"));
    EXPECT_FALSE(split->confirmButton()->isEnabled());
    split->tendered()->field()->setText(QStringLiteral("5"));
    ASSERT_TRUE(split->confirmButton()->isEnabled());
    split->confirmButton()->click();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return database.count("sales") == 1; }));
    ASSERT_NE(completedDialog(screen), nullptr);
    EXPECT_EQ(database.scalar("SELECT payment_method FROM sales"), "mixed");
    EXPECT_EQ(database.scalar("SELECT group_concat(method || ' ' || printf('%.2f', amount), ', ') FROM "
                              "(SELECT * FROM sale_payments ORDER BY method DESC)"),
              "cash 4.00, card 6.26");
    EXPECT_EQ(
        database.scalar("SELECT printf('%.6f', (SELECT SUM(amount) FROM sale_payments) - total_amount) FROM sales"),
        "0.000000");
    EXPECT_EQ(database.scalar("SELECT tendered FROM sale_payments WHERE method = 'cash'"), "5.0");
}

// The next customer starts on cash, whatever the last one paid with.
TEST_F(PosScreenTest, EachSaleStartsOnCash) {
    insertProduct("p", "Tea", 10, 2, 3);
    openPage();
    tapTile("p");
    ASSERT_TRUE(cartUnits(1));
    cart()->paymentButtons()->tile(PaymentMethod::card)->click();
    EXPECT_EQ(screen->paymentMethod(), PaymentMethod::card);
    auto* dialog = openConfirmation();
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->cashStep());
    dialog->confirmButton()->click();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return database.count("sales") == 1; }));
    EXPECT_EQ(database.scalar("SELECT payment_method FROM sales"), "card");
    EXPECT_EQ(screen->paymentMethod(), PaymentMethod::cash);
    EXPECT_TRUE(cart()->paymentButtons()->tile(PaymentMethod::cash)->isChecked());
    EXPECT_FALSE(cart()->paymentButtons()->tile(PaymentMethod::card)->isChecked());
    tapTile("p");
    ASSERT_TRUE(cartUnits(1));
    dialog = openConfirmation();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->cashStep());
    EXPECT_EQ(dialog->rowTexts().at(2).second, trKey("pos.payment.cash"));
}

// The cart's print button says why it cannot print until a sale gives it a receipt.
TEST_F(PosScreenTest, ThePrintButtonWaitsForAReceipt) {
    insertProduct("p", "Tea", 10, 2, 3);
    openPage();
    QAbstractButton* print = cart()->paymentButtons()->printButton();
    EXPECT_FALSE(print->isEnabled());
    EXPECT_EQ(print->toolTip(), trKey("pos.cart.noReceiptYet"));
    tapTile("p");
    ASSERT_TRUE(cartUnits(1));
    EXPECT_FALSE(print->isEnabled());
    auto* dialog = openConfirmation();
    ASSERT_TRUE(dialog);
    dialog->confirmButton()->click();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return print->isEnabled(); }));
    EXPECT_EQ(print->toolTip(), trKey("pos.completed.printReceipt"));
}

// A refused scan's message stays its four seconds unless the next scan comes first, which
// takes it off; the tiles stay as they were rather than "no products found" beside it.
TEST_F(PosScreenTest, ARefusedScanIsSaidUntilTheNextScan) {
    insertProduct("p", "Tea", 10, 2, 3, "TEA-1");
    insertProduct("q", "Sold out", 0, 1, 2, "OUT-1");
    database.exec("UPDATE products SET barcode = '4006381333931' WHERE id = 'p'");
    openPage();
    QLineEdit* field = screen->searchBar()->field();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return field->hasFocus(); }));
    const auto scan = [](const char* code) {
        ScannerKeys::Typist scanner(8);
        scanner.press(ScannerKeys::asTyped(QString::fromLatin1(code)));
        scanner.enter();
    };
    const auto showing = [&](const QString& message) {
        QWidget* bar = AppSnackBar::current(window.get());
        return bar && snackText() == message;
    };
    struct Refusal {
        const char* code;
        QString message;
    };
    const Refusal refusals[] = {
        {"9999999999994", trKey("pos.scan.unknownCode", {{"code", "9999999999994"}})},
        {"OUT-1", trKey("pos.scan.notEnoughStock", {{"name", "Sold out"}, {"quantity", 1}, {"stock", "0"}})},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.code);
        scan(r.code);
        ASSERT_TRUE(TestEnv::waitUntil([&] { return showing(r.message); })) << snackText().toStdString();
        auto* timer = AppSnackBar::current(window.get())->findChild<QTimer*>(QStringLiteral("AppSnackBarTimer"));
        ASSERT_NE(timer, nullptr);
        EXPECT_EQ(timer->interval(), pos::PosScreen::kRefusalMs);
        EXPECT_EQ(grid()->currentView(), grid()->tiles());
        EXPECT_EQ(grid()->model()->rowCount(), 2);
        EXPECT_EQ(field->selectedText(), QString::fromLatin1(r.code));
    }
    // The next scan takes the last refusal off at once and adds its product.
    scan("4006381333931");
    EXPECT_FALSE(showing(refusals[1].message));
    ASSERT_TRUE(cartUnits(1));
    EXPECT_EQ(AppSnackBar::queued(window.get()), 0);
}

// The confirmation of a sale does not hold the keyboard: the scanner's next code, typed
// wherever the keyboard is, reaches the search and starts the next sale.
TEST_F(PosScreenTest, AScanWhileTheSaleCompletedDialogShowsStartsTheNextSale) {
    insertProduct("tea", "Tea", 10, 2, 3, "TEA-1");
    database.exec("UPDATE products SET barcode = '6221234567890' WHERE id = 'tea'");
    openPage();
    struct Case {
        const char* name;
        bool keyboardInDialog;  // the cashier clicked into the dialog first
        const char* scanned;    // none: Enter alone, which answers the dialog ("New sale")
    };
    for (const Case& c : {Case{"keyboard left alone", false, "6221234567890"},
                          Case{"dialog clicked", true, "6221234567890"}, Case{"Enter alone", true, ""}}) {
        SCOPED_TRACE(c.name);
        if (!screen->posCubit()->state().cart) tapTile("tea");  // else the last scan's
        ASSERT_TRUE(cartUnits(1));
        auto* confirmation = openConfirmation();
        ASSERT_TRUE(confirmation);
        confirmation->confirmButton()->click();
        QPointer<pos::SaleCompletedDialog> done = completedDialog(screen);
        ASSERT_TRUE(done);
        ASSERT_FALSE(screen->posCubit()->state().cart);
        if (c.keyboardInDialog) {
            done->activateWindow();
            done->newSaleButton()->setFocus();
            ASSERT_TRUE(TestEnv::waitUntil([&] { return QApplication::focusWidget() == done->newSaleButton(); }));
        }
        QWidget* keyboard = QApplication::focusWidget();
        ASSERT_NE(keyboard, nullptr);
        QTest::keyClicks(keyboard, QString::fromLatin1(c.scanned));
        QTest::keyClick(keyboard, Qt::Key_Return);
        EXPECT_TRUE(TestEnv::waitUntil([&] { return !done || !done->isVisible(); }));
        EXPECT_TRUE(cartUnits(*c.scanned ? 1 : 0));
        EXPECT_TRUE(screen->searchBar()->field()->text().isEmpty());
        EXPECT_TRUE(TestEnv::waitUntil([&] { return QApplication::focusWidget() == screen->searchBar()->field(); }));
    }
    EXPECT_EQ(database.count("sales"), 3);
}

// The amount keeps its currency mark beside it in either language, whatever the mark's own
// direction ("19.00 paid by Cashر.س" before).
TEST(SaleCompletedTexts, TheAmountAndItsMarkStayTogetherInTheSentence) {
    EffectiveSettingsValues values;
    values.currencyCode = QStringLiteral("SAR");
    values.currencySymbol = QString::fromUtf8("ر.س");
    EffectiveSettings::instance().set(values);
    for (const char* locale : {"en", "ar"}) {
        Localization::instance().setLocale(QString::fromLatin1(locale));
        const QString amount = CurrencyFormatter::format(19);
        const QString text = pos::SaleCompletedDialog::totalText(19, PaymentMethod::cash);
        const QString isolatedAmount = QChar(0x2068) + amount + QChar(0x2069);
        EXPECT_TRUE(text.contains(isolatedAmount)) << locale;
        EXPECT_TRUE(amount.contains(QString::fromUtf8("ر.س"))) << locale;
        EXPECT_TRUE(text.contains(QChar(0x2068) + pos::paymentLabel(PaymentMethod::cash) + QChar(0x2069))) << locale;
    }
    Localization::instance().setLocale(QStringLiteral("en"));
    EXPECT_TRUE(pos::SaleCompletedDialog::totalText(19, PaymentMethod::cash).startsWith(QChar(0x2068)));
    EffectiveSettings::instance().set({});
}

// Under the Arabic layout's digits variant a scanner's number row types Arabic-Indic digits:
// the counter reads them as Western digits, so the scan adds its product, with a count typed
// before it; slow typing stays as typed.
TEST_F(PosScreenTest, AScanUnderTheArabicLayoutAddsItsProduct) {
    insertProduct("p", "Tea", 10, 2, 3, "tea-1");
    database.exec("UPDATE products SET barcode = '6221234567890' WHERE id = 'p'");
    openPage();
    QLineEdit* field = screen->searchBar()->field();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return field->hasFocus(); }));
    ScannerKeys::Typist scanner(8);
    scanner.press(ScannerKeys::underArabicLayout(QStringLiteral("6221234567890")));
    scanner.enter();
    ASSERT_TRUE(cartUnits(1));
    EXPECT_TRUE(field->text().isEmpty());

    scanner.press(ScannerKeys::underArabicLayout(QStringLiteral("6221234567890")));
    scanner.enter();
    ASSERT_TRUE(cartUnits(2));

    ScannerKeys::Typist person(250);
    person.press(ScannerKeys::underArabicLayout(QStringLiteral("3*")));
    scanner.pause(5000);
    scanner.press(ScannerKeys::underArabicLayout(QStringLiteral("6221234567890")));
    scanner.enter();
    ASSERT_TRUE(cartUnits(5));

    person.press(ScannerKeys::underArabicLayout(QStringLiteral("6221")));
    EXPECT_EQ(field->text(), QStringLiteral("٦٢٢١"));
}

// Run by tests/scripts/scanner_layouts_test.sh in the real window on Xvfb with a window
// manager, with the layout it names active: 200 codes typed by xdotool at a scanner's pace,
// each followed by Return, all land in the cart, two products in turn.
TEST_F(PosScreenTest, XdotoolScansUnderTheActiveLayout) {
    const QString layout = qEnvironmentVariable("AMBREL_SCAN_LAYOUT");
    if (QGuiApplication::platformName() != QLatin1String("xcb") || layout.isEmpty())
        GTEST_SKIP() << "runs on an X server from scanner_layouts_test.sh";
    insertProduct("p", "Tea", 1000, 2, 3, "tea-1");
    insertProduct("q", "Coffee", 1000, 2, 3, "coffee-1");
    database.exec("UPDATE products SET barcode = '4006381333931' WHERE id = 'p'");
    database.exec("UPDATE products SET barcode = '5901234123457' WHERE id = 'q'");
    openPage();
    // Raised as a user's click would, through the window manager.
    QProcess::execute(QStringLiteral("xdotool"),
                      {"windowactivate", "--sync", QString::number(quint64(screen->window()->winId()))});
    QLineEdit* field = screen->searchBar()->field();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return screen->window()->isActiveWindow() && field->hasFocus(); }));
    constexpr int kScans = 200;
    // One xdotool run: every key 5 ms after the last, each digit by its symbol (with the
    // level the layout puts it on, Shift under AZERTY), each code ended by Return.
    QStringList arguments{"key", "--delay", "5"};
    for (int i = 0; i < kScans; ++i) {
        for (const QChar digit : QString::fromLatin1(i % 2 ? "5901234123457" : "4006381333931"))
            arguments << QString(digit);
        arguments << QStringLiteral("Return");
    }
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), arguments);
    ASSERT_TRUE(xdotool.waitForFinished(-1) && xdotool.exitCode() == 0);
    const auto units = [&](const char* id) {
        const CartPtr& cart = screen->posCubit()->state().cart;
        double sum = 0;
        if (cart)
            for (const CartItemModel& item : cart->items)
                if (item.product->productId == QLatin1String(id)) sum += item.quantity;
        return sum;
    };
    EXPECT_TRUE(TestEnv::waitUntil([&] { return units("p") == kScans / 2 && units("q") == kScans / 2; }))
        << layout.toStdString() << ": " << units("p") << " and " << units("q") << ", the field holding "
        << field->text().toStdString();
}

// A greengrocer's scale labels at the counter: a weight adds the product by its item code at
// the weight read, a price adds what it buys and the line comes to the price; a wrong check
// digit and an item nobody has are refused with their message and add nothing.
TEST_F(PosScreenTest, ScaleLabelsRingUpTheirWeightAndPrice) {
    ScopedSettings restore;
    EffectiveSettingsValues values = EffectiveSettings::current();
    values.decimalPlaces = 2;
    values.scalePatterns = {ScaleCode::Pattern{QStringLiteral("20-21"), 5, 5, ScaleCode::Value::grams, 3, false},
                            ScaleCode::Pattern{QStringLiteral("24"), 5, 4, ScaleCode::Value::price, 2, true}};
    EffectiveSettings::instance().set(values);
    insertProduct("tomato", "Tomatoes", 50, 2, 3.75, "00012");
    insertProduct("beef", "Beef", 20, 300, 450, "77");
    openPage();
    QLineEdit* field = screen->searchBar()->field();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return field->hasFocus(); }));
    auto scan = [&](const char* code) {
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(code));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        TestEnv::flushEvents();
    };
    const auto line = [&](const char* id) -> const CartItemModel* {
        const CartPtr& cart = screen->posCubit()->state().cart;
        if (!cart) return nullptr;
        for (const CartItemModel& item : cart->items)
            if (item.product->productId == QLatin1String(id)) return &item;
        return nullptr;
    };

    // 1.235 kg of tomatoes at 3.75: 4.63.
    scan("2000012012358");
    ASSERT_TRUE(TestEnv::waitUntil([&] { return line("tomato") != nullptr; }));
    EXPECT_DOUBLE_EQ(line("tomato")->quantity, 1.235);
    EXPECT_TRUE(field->text().isEmpty());
    // Beef for 19.99 (its price check digit 1): 0.044 kg, and the line comes to 19.99.
    scan("2400077119991");
    ASSERT_TRUE(TestEnv::waitUntil([&] { return line("beef") != nullptr; }));
    EXPECT_DOUBLE_EQ(line("beef")->quantity, 0.044);
    // The rounded lines' sum: 4.63 + 19.99.
    EXPECT_DOUBLE_EQ(screen->posCubit()->state().cart->totals.totalAmount, 24.62);
    const QList<pos::CartItemRow*> rows = cart()->rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]->quantityText(), QStringLiteral("1.235"));
    EXPECT_EQ(rows[1]->priceText(), CurrencyFormatter::format(19.99));

    struct Refused {
        const char* code;
        const char* key;
        const char* item;
    };
    for (const Refused& r : {Refused{"2000012012351", "scaleLabel.checkDigit", "00012"},
                             Refused{"2400077219998", "scaleLabel.priceCheckDigit", "00077"},
                             Refused{"2100099005004", "scaleLabel.noItem", "00099"}}) {
        scan(r.code);
        const QString message =
            trKey(r.key, {{"code", QString::fromLatin1(r.code)}, {"item", QString::fromLatin1(r.item)}});
        EXPECT_TRUE(TestEnv::waitUntil([&] { return TestEnv::lastMessage(window.get()) == message; }))
            << r.code << " " << TestEnv::lastMessage(window.get()).toStdString();
        EXPECT_EQ(field->selectedText(), QString::fromLatin1(r.code));
        EXPECT_EQ(screen->posCubit()->state().cart->items.size(), 2u);
        field->clear();
    }
}

namespace {

// Every text the counter shows or says: labels, buttons, placeholders, tips and names.
QStringList textsOf(QWidget* root) {
    QStringList texts;
    for (QWidget* child : root->findChildren<QWidget*>()) {
        if (auto* label = qobject_cast<QLabel*>(child)) texts << label->text();
        if (auto* label = qobject_cast<AppLabel*>(child)) texts << label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(child)) texts << button->text();
        if (auto* field = qobject_cast<QLineEdit*>(child)) texts << field->placeholderText();
        texts << child->toolTip() << child->accessibleName();
    }
    texts.removeAll(QString());
    return texts;
}

using PosScreenLanguage = PosScreenFixture;

}  // namespace

// Switching the language while the counter is open turns its texts and its direction at
// once, over the same sale: the cart keeps its line, and the cart goes to the other side.
TEST_F(PosScreenLanguage, TakesALanguageSwitchWhileOpen) {
    const auto english = qScopeGuard([] { Localization::instance().setLocale(QStringLiteral("en")); });
    insertProduct("p", "Tea", 10, 2, 3, "tea-1");
    Localization::instance().setLocale(QStringLiteral("en"));
    openPage(QSize(1366, 768));
    tapTile("p");
    ASSERT_TRUE(cartUnits(1));
    const char* keys[] = {"pos.searchHint",      "pos.toggleCartTooltip",        "pos.toggleAnalyticsTooltip",
                          "pos.cart.columnItem", "pos.cart.columnPrice",         "pos.cart.guestCustomer",
                          "pos.payment.cash",    "pos.insights.topSellingTitle", "pos.checkout.completeSale"};
    for (const char* locale : {"ar", "en"}) {
        SCOPED_TRACE(locale);
        QHash<QString, QString> before;  // each text as the language before wrote it
        for (const char* key : keys) before.insert(QString::fromLatin1(key), trKey(key));
        Localization::instance().setLocale(QString::fromLatin1(locale));
        TestEnv::flushEvents();
        const bool rtl = QString::fromLatin1(locale) == QLatin1String("ar");
        const QStringList texts = textsOf(screen);
        for (const char* key : keys) {
            const QString now = trKey(key);
            ASSERT_NE(now, before.value(QString::fromLatin1(key))) << key;
            EXPECT_TRUE(texts.contains(now)) << key << " " << now.toStdString();
            EXPECT_FALSE(texts.contains(before.value(QString::fromLatin1(key)))) << key;
        }
        EXPECT_EQ(screen->layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight);
        EXPECT_EQ(cart()->layoutDirection(), screen->layoutDirection());
        // The cart stands at the end the language reads towards.
        ASSERT_TRUE(TestEnv::waitUntil([&] { return cart()->isVisible() && grid()->isVisible(); }));
        TestEnv::flushEvents();
        EXPECT_EQ(cart()->geometry().center().x() < grid()->mapTo(screen, QPoint(0, 0)).x(), rtl);
        // The same sale, in the cart built anew.
        const int units = rtl ? 1 : 2;  // one more is added below in each language
        EXPECT_EQ(screen->posCubit()->state().totalQuantity(), units);
        EXPECT_EQ(cart()->rows().size(), 1);
        EXPECT_TRUE(loaded());
        EXPECT_EQ(grid()->model()->rowCount(), 1);
        // Its tiles still add to the sale.
        tapTile("p");
        ASSERT_TRUE(cartUnits(units + 1));
    }
}
