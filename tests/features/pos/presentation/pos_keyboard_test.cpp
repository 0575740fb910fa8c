// The counter driven from the keyboard alone, as a cashier with a scanner works.
#include "pos_screen_fixture.h"

#include "core/format/currency_formatter.h"
#include "core/localization/localization.h"
#include "core/services/sound/sound_service.h"
#include "features/pos/presentation/dialogs/payment_dialogs.h"
#include "features/pos/presentation/widgets/pos_search_bar.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>

#include <algorithm>

namespace {

class PosKeyboardTest : public PosScreenFixture {
protected:
    // Types into whatever has the keyboard, in any script, then presses Return there.
    static void typeAndReturn(const QString& text) {
        for (const QChar c : text) {
            if (c.unicode() < 0x80) {
                QTest::keyClick(QApplication::focusWidget(), char(c.unicode()));
            } else {  // QTest knows the keys of ASCII only
                QTest::sendKeyEvent(QTest::Press, QApplication::focusWidget(), Qt::Key_unknown, QString(c), {});
                QTest::sendKeyEvent(QTest::Release, QApplication::focusWidget(), Qt::Key_unknown, QString(c), {});
            }
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        TestEnv::flushEvents();
    }
    template <typename Dialog>
    Dialog* shownDialog() {
        Dialog* shown = nullptr;
        TestEnv::waitUntil([&] {
            for (auto* open : window->findChildren<Dialog*>())
                if (open->isVisible()) shown = open;
            return shown != nullptr;
        });
        return shown;
    }
    bool keyboardIn(QWidget* widget) {
        return TestEnv::waitUntil([&] { return QApplication::focusWidget() == widget; });
    }
};

}  // namespace

// A cart of 19.00: Return in each payment dialog completes the sale with what was typed,
// and only when it covers the total.
TEST_F(PosKeyboardTest, ReturnCompletesEachPaymentWithTheAmountTyped) {
    insertProduct("j", "Juice", 50, 10, 19, "J-1");
    openPage();
    QLineEdit* search = screen->searchBar()->field();
    ASSERT_TRUE(keyboardIn(search));

    // Cash: 50 handed over, 31 back.
    typeAndReturn(QStringLiteral("J-1"));
    ASSERT_TRUE(cartUnits(1));
    typeAndReturn({});  // Return on the empty search opens the checkout
    auto* cash = shownDialog<pos::CompleteSaleDialog>();
    ASSERT_TRUE(cash);
    ASSERT_TRUE(cash->cashStep());
    ASSERT_TRUE(keyboardIn(cash->cashStep()->field()));
    typeAndReturn(QStringLiteral("10"));  // short of the total: nothing happens
    EXPECT_TRUE(cash->isVisible());
    EXPECT_EQ(cash->cashStep()->field()->text(), QStringLiteral("10"));
    EXPECT_EQ(database.count("sales"), 0);
    cash->cashStep()->field()->clear();
    typeAndReturn(QStringLiteral("50"));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return database.count("sales") == 1; }));
    EXPECT_EQ(database.scalar("SELECT s.payment_method || ' ' || p.amount || ' ' || p.tendered FROM sales s "
                              "JOIN sale_payments p ON p.sale_id = s.id"),
              "cash 19.0 50.0");
    ASSERT_TRUE(
        TestEnv::waitUntil([&] { return screen->completedDialog() && screen->completedDialog()->isVisible(); }));
    ASSERT_TRUE(screen->completedDialog()->changeLabel());
    EXPECT_EQ(screen->completedDialog()->changeLabel()->text(),
              trKey("pos.cash.change", {{"amount", CurrencyFormatter::format(31)}}));

    // Card: Return confirms. The next scan reaches the search wherever the keyboard is.
    typeAndReturn(QStringLiteral("J-1"));
    ASSERT_TRUE(cartUnits(1));
    cart()->paymentButtons()->tile(PaymentMethod::card)->click();
    ASSERT_TRUE(keyboardIn(search));
    typeAndReturn({});
    auto* card = shownDialog<pos::CompleteSaleDialog>();
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->cashStep());
    typeAndReturn({});
    ASSERT_TRUE(TestEnv::waitUntil([&] { return database.count("sales") == 2; }));
    EXPECT_EQ(database.scalar("SELECT payment_method FROM sales ORDER BY rowid DESC LIMIT 1"), "card");

    // Split: 10 in cash, 20 handed over for it, the rest by card.
    typeAndReturn(QStringLiteral("J-1"));
    ASSERT_TRUE(cartUnits(1));
    cart()->paymentButtons()->splitButton()->click();
    auto* split = shownDialog<pos::SplitPaymentDialog>();
    ASSERT_TRUE(split);
    ASSERT_TRUE(keyboardIn(split->cashField()));
    QTest::keyClicks(split->cashField(), QStringLiteral("10"));
    split->tendered()->field()->setFocus();
    ASSERT_TRUE(keyboardIn(split->tendered()->field()));
    typeAndReturn(QStringLiteral("5"));  // less than the cash part
    EXPECT_TRUE(split->isVisible());
    EXPECT_EQ(database.count("sales"), 2);
    split->tendered()->field()->clear();
    typeAndReturn(QStringLiteral("20"));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return database.count("sales") == 3; }));
    EXPECT_EQ(
        database.scalar("SELECT group_concat(p.method || ' ' || p.amount || ' ' || ifnull(p.tendered, '-'), ', ') "
                        "FROM (SELECT * FROM sale_payments WHERE sale_id = (SELECT id FROM sales ORDER BY rowid "
                        "DESC LIMIT 1) ORDER BY method DESC) p"),
        "cash 10.0 20.0, card 9.0 -");
}

// A name search: Return adds the one product it leaves; among several, the arrow keys choose
// the tile Return adds, in the direction the tiles flow.
TEST_F(PosKeyboardTest, ReturnOnANameSearchAddsTheProductFoundOrTheOneChosen) {
    insertProduct("orange", "عصير برتقال", 10, 5, 8, "J-OR");
    insertProduct("mango", "عصير مانجو", 10, 5, 9, "J-MA");
    insertProduct("apple", "عصير تفاح", 0, 5, 7, "J-AP");  // sold out
    insertProduct("tea", "Tea", 10, 2, 3, "T-1");
    struct Case {
        Qt::LayoutDirection direction;
        Qt::Key forward;
        Qt::Key back;
    };
    for (const Case& c :
         {Case{Qt::LeftToRight, Qt::Key_Right, Qt::Key_Left}, Case{Qt::RightToLeft, Qt::Key_Left, Qt::Key_Right}}) {
        SCOPED_TRACE(c.direction == Qt::LeftToRight ? "left to right" : "right to left");
        openPage();
        window->setLayoutDirection(c.direction);
        TestEnv::flushEvents();
        QLineEdit* search = screen->searchBar()->field();
        ASSERT_TRUE(keyboardIn(search));
        const QString juice = QString::fromUtf8("عصير");

        typeAndReturn(QString::fromUtf8("مانجو"));
        ASSERT_TRUE(cartUnits(1));
        EXPECT_EQ(screen->posCubit()->state().cart->items.front().product->productId, QStringLiteral("mango"));
        EXPECT_TRUE(search->text().isEmpty());

        // Several: Return alone says so and adds nothing.
        typeAndReturn(juice);
        const QString several = trKey("pos.scan.severalMatches", {{"text", juice}});
        EXPECT_TRUE(TestEnv::waitUntil([&] { return TestEnv::lastMessage(window.get()) == several; }));
        EXPECT_EQ(screen->posCubit()->state().totalQuantity(), 1);
        EXPECT_EQ(search->text(), juice);
        ASSERT_EQ(grid()->model()->rowCount(), 3);

        auto choose = [&](Qt::Key key) {
            QTest::keyClick(search, key);
            return grid()->tiles()->chosenRow();
        };
        EXPECT_EQ(choose(c.back), -1);  // no tile chosen yet: the key is the text cursor's
        EXPECT_EQ(choose(Qt::Key_Down), 0);
        EXPECT_EQ(choose(c.forward), 1);
        EXPECT_EQ(choose(c.forward), 2);
        EXPECT_EQ(choose(c.forward), 2);  // the last tile
        EXPECT_EQ(choose(c.back), 1);
        EXPECT_EQ(choose(Qt::Key_Down), 1);  // one row only
        EXPECT_TRUE(search->hasFocus());
        const PosProductPtr chosen = grid()->chosenProduct();
        ASSERT_TRUE(chosen);
        typeAndReturn({});
        EXPECT_TRUE(search->text().isEmpty());
        const QString id = chosen->productId;
        if (chosen->isOutOfStock) {
            EXPECT_TRUE(TestEnv::waitUntil([&] { return TestEnv::lastMessage(window.get()).contains(chosen->name); }));
            EXPECT_EQ(screen->posCubit()->state().totalQuantity(), 1);
        } else {
            ASSERT_TRUE(cartUnits(2));
            int units = 0;
            for (const auto& item : screen->posCubit()->state().cart->items)
                if (item.product->productId == id) units += item.quantity;
            EXPECT_EQ(units, id == QStringLiteral("mango") ? 2 : 1);
        }
        EXPECT_EQ(grid()->tiles()->chosenRow(), -1);  // the next search starts without a choice

        // Up from the first row gives the choice up: Return is a search's again.
        typeAndReturn(juice);
        EXPECT_EQ(choose(Qt::Key_Down), 0);
        EXPECT_EQ(choose(Qt::Key_Up), -1);
        EXPECT_EQ(choose(c.forward), -1);
        const int before = int(screen->posCubit()->state().totalQuantity());
        typeAndReturn({});
        EXPECT_EQ(screen->posCubit()->state().totalQuantity(), before);
        window.reset();
        TestEnv::flushEvents();
    }
}

// "50*code" with 45 in stock is refused with the stock, every time, and the text stays for
// the cashier to correct.
TEST_F(PosKeyboardTest, AQuantityScanBeyondTheStockSaysWhy) {
    insertProduct("w", "Water", 45, 1, 2, "W-45");
    QStringList played;
    SoundService::instance().setPlayer([&](const QString& file) { played << QFileInfo(file).fileName(); });
    openPage();
    QLineEdit* search = screen->searchBar()->field();
    ASSERT_TRUE(keyboardIn(search));
    const QString refused = QFileInfo(SoundService::file(SoundService::Cue::unknownCode)).fileName();
    const QString tooMany = trKey("pos.scan.notEnoughStock", {{"name", "Water"}, {"quantity", 50}, {"stock", "45"}});
    for (int attempt = 1; attempt <= 2; ++attempt) {
        typeAndReturn(QStringLiteral("50*W-45"));
        EXPECT_TRUE(TestEnv::waitUntil([&] { return AppSnackBar::shown(window.get()).count(tooMany) == attempt; }))
            << AppSnackBar::shown(window.get()).join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(played.size(), attempt);
        EXPECT_EQ(played.last(), refused);
        EXPECT_EQ(search->selectedText(), QStringLiteral("50*W-45"));
        EXPECT_FALSE(screen->posCubit()->state().cart);
    }
    typeAndReturn(QStringLiteral("40*W-45"));
    ASSERT_TRUE(cartUnits(40));
    typeAndReturn(QStringLiteral("6*W-45"));
    const QString more =
        trKey("pos.scan.notEnoughStockWithCart", {{"name", "Water"}, {"quantity", 6}, {"stock", "45"}, {"inCart", 40}});
    EXPECT_TRUE(TestEnv::waitUntil([&] { return TestEnv::lastMessage(window.get()) == more; }));
    EXPECT_EQ(screen->posCubit()->state().totalQuantity(), 40);
    search->clear();
    typeAndReturn(QStringLiteral("5*W-45"));
    EXPECT_TRUE(cartUnits(45));
    SoundService::instance().setPlayer([](const QString&) {});
}

// A scan makes again only the line it adds or changes; the other lines stay the widgets they
// were. A line that goes lays out the rest anew, in the cart's order and with its figures.
TEST_F(PosKeyboardTest, AScanRemakesOnlyItsLineInTheCart) {
    insertProduct("a", "Apples", 10, 1, 2, "CODE-A");
    insertProduct("b", "Bread", 10, 1, 3, "CODE-B");
    insertProduct("c", "Cheese", 10, 1, 5, "CODE-C");
    openPage();
    QLineEdit* field = screen->searchBar()->field();
    ASSERT_TRUE(keyboardIn(field));
    auto lines = [this] {
        QStringList texts;
        for (pos::CartItemRow* row : cart()->rows())
            texts << row->productId() + QLatin1Char(' ') + row->quantityText() + QLatin1Char(' ') + row->priceText();
        return texts;
    };
    auto price = [](double amount) { return CurrencyFormatter::format(amount); };
    for (const char* code : {"CODE-A", "CODE-B", "CODE-C"}) typeAndReturn(QString::fromLatin1(code));
    ASSERT_TRUE(cartUnits(3));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return cart()->rows().size() == 3; }));
    const QList<pos::CartItemRow*> first = cart()->rows();

    typeAndReturn(QStringLiteral("CODE-B"));
    ASSERT_TRUE(cartUnits(4));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return cart()->rows().size() == 3 && cart()->rows()[1] != first[1]; }));
    EXPECT_EQ(cart()->rows()[0], first[0]);
    EXPECT_EQ(cart()->rows()[2], first[2]);
    EXPECT_EQ(lines(), (QStringList{"a 1 " + price(2), "b 2 " + price(6), "c 1 " + price(5)}));

    typeAndReturn(QStringLiteral("3*CODE-A"));
    ASSERT_TRUE(cartUnits(7));
    EXPECT_EQ(cart()->rows()[2], first[2]);
    EXPECT_EQ(lines(), (QStringList{"a 4 " + price(8), "b 2 " + price(6), "c 1 " + price(5)}));

    screen->posCubit()->removeItem(QStringLiteral("b"));
    ASSERT_TRUE(cartUnits(5));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return cart()->rows().size() == 2; }));
    EXPECT_EQ(lines(), (QStringList{"a 4 " + price(8), "c 1 " + price(5)}));
    typeAndReturn(QStringLiteral("CODE-B"));
    ASSERT_TRUE(cartUnits(6));
    EXPECT_EQ(lines(), (QStringList{"a 4 " + price(8), "c 1 " + price(5), "b 1 " + price(3)}));
    // One divider between each two lines.
    const auto dividers = cart()->findChildren<QWidget*>(QStringLiteral("cartDivider"));
    EXPECT_EQ(std::count_if(dividers.begin(), dividers.end(), [](QWidget* d) { return !d->isHidden(); }), 2);
}
