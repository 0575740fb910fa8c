// The counter's function keys, its held carts and Escape, through the real page and keys.
#include "pos_screen_fixture.h"

#include "core/database/database_service.h"
#include "core/format/currency_formatter.h"
#include "core/localization/locale_texts.h"
#include "core/localization/localization.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_icon_button.h"
#include "core/widgets/app_label.h"
#include "features/pos/data/datasources/held_carts_datasource.h"
#include "features/pos/presentation/dialogs/payment_dialogs.h"
#include "features/pos/presentation/sections/held_carts.h"
#include "features/pos/presentation/widgets/counter_keys.h"
#include "features/pos/presentation/widgets/pos_search_bar.h"
#include "support/screenshots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>

#include <functional>

namespace {

class CounterKeysTest : public PosScreenFixture {
protected:
    static void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus) << "no widget has the keyboard for key " << key;
        QTest::keyClick(focus, static_cast<Qt::Key>(key), modifiers);
        TestEnv::flushEvents();
    }
    static void type(const QString& text) {
        ASSERT_TRUE(QApplication::focusWidget()) << "no widget has the keyboard for " << text.toStdString();
        for (const QChar c : text) QTest::keyClick(QApplication::focusWidget(), char(c.unicode()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        TestEnv::flushEvents();
    }
    template <typename Dialog>
    Dialog* shown() {
        Dialog* found = nullptr;
        TestEnv::waitUntil([&] {
            for (auto* open : window->findChildren<Dialog*>())
                if (open->isVisible()) found = open;
            return found != nullptr;
        });
        return found;
    }
    template <typename Dialog>
    bool noneShown() {
        return TestEnv::waitUntil([&] {
            for (auto* open : window->findChildren<Dialog*>())
                if (open->isVisible()) return false;
            return true;
        });
    }
    // The window active again after a dialog, the keyboard in holder.
    void focusIn(QWidget* holder) {
        window->activateWindow();
        ASSERT_TRUE(TestEnv::waitUntil([&] { return QApplication::activeWindow() == window.get(); }));
        holder->setFocus();
        ASSERT_TRUE(TestEnv::waitUntil([&] { return QApplication::focusWidget() == holder; }));
    }
    void scan(const char* code, int units) {
        ASSERT_TRUE(TestEnv::waitUntil([&] { return QApplication::focusWidget() == screen->searchBar()->field(); }));
        type(QString::fromLatin1(code));
        ASSERT_TRUE(cartUnits(units));
    }
    pos::PosScreen* openWithHeldCarts() {
        openPage();
        screen->setHeldCarts(std::make_shared<pos::HeldCartsDatasource>(database.shared()));
        return screen;
    }
};

}  // namespace

// Each key does what its button does, whichever control of the page holds the keyboard.
TEST_F(CounterKeysTest, EachFunctionKeyDoesItsThing) {
    insertProduct("j", "Juice", 50, 10, 19, "J-1");
    openPage();
    scan("J-1", 1);
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        std::function<bool()> done;
        std::function<void()> undo;
    };
    const std::vector<Case> cases{
        {"F3 card", Qt::Key_F3, Qt::NoModifier, [&] { return screen->paymentMethod() == PaymentMethod::card; }, {}},
        {"F2 cash", Qt::Key_F2, Qt::NoModifier, [&] { return screen->paymentMethod() == PaymentMethod::cash; }, {}},
        {"F1 help", Qt::Key_F1, Qt::NoModifier, [&] { return screen->keysHelp() && screen->keysHelp()->isVisible(); },
         [&] { press(Qt::Key_F1); }},
        {"F4 split", Qt::Key_F4, Qt::NoModifier, [&] { return shown<pos::SplitPaymentDialog>() != nullptr; },
         [&] { shown<pos::SplitPaymentDialog>()->reject(); }},
        {"F12 complete", Qt::Key_F12, Qt::NoModifier, [&] { return shown<pos::CompleteSaleDialog>() != nullptr; },
         [&] { shown<pos::CompleteSaleDialog>()->reject(); }},
        {"Ctrl+Return complete", Qt::Key_Return, Qt::ControlModifier,
         [&] { return shown<pos::CompleteSaleDialog>() != nullptr; },
         [&] { shown<pos::CompleteSaleDialog>()->reject(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The keyboard on the card tile, as after a click there, and then in the search.
        for (QWidget* holder : {static_cast<QWidget*>(cart()->paymentButtons()->tile(PaymentMethod::card)),
                                static_cast<QWidget*>(screen->searchBar()->field())}) {
            focusIn(holder);
            press(c.key, c.modifiers);
            ASSERT_TRUE(TestEnv::waitUntil(c.done));
            if (c.undo) c.undo();
            ASSERT_TRUE(noneShown<QDialog>());
            TestEnv::flushEvents();
        }
    }
    EXPECT_EQ(database.count("sales"), 0);
    // The help names every key in the language shown.
    focusIn(screen->searchBar()->field());
    press(Qt::Key_F1);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return screen->keysHelp() && screen->keysHelp()->isVisible(); }));
    const auto rows = screen->keysHelp()->rowTexts();
    ASSERT_GE(rows.size(), static_cast<qsizetype>(pos::counterKeys().size()));
    for (std::size_t i = 0; i < pos::counterKeys().size(); ++i)
        EXPECT_EQ(rows[static_cast<qsizetype>(i)].second, trKey(pos::counterKeys()[i].textKey));
    press(Qt::Key_Escape);
    EXPECT_TRUE(noneShown<pos::CounterKeysHelp>());
    // Each button names its key.
    for (QWidget* button : {static_cast<QWidget*>(cart()->paymentButtons()->tile(PaymentMethod::cash)),
                            static_cast<QWidget*>(cart()->completeButton())})
        EXPECT_EQ(button->findChildren<QWidget*>(QStringLiteral("CounterKeyHint")).size(), 1);
}

// Cash, card and split sales from the keyboard alone, each written as paid; Escape then
// closes "Sale completed".
TEST_F(CounterKeysTest, SalesDoneWithTheKeyboardAlone) {
    insertProduct("j", "Juice", 50, 10, 19, "J-1");
    openPage();

    scan("J-1", 1);
    press(Qt::Key_F2);
    press(Qt::Key_F12);
    auto* cash = shown<pos::CompleteSaleDialog>();
    ASSERT_TRUE(cash && cash->cashStep());
    ASSERT_TRUE(TestEnv::waitUntil([&] { return QApplication::focusWidget() == cash->cashStep()->field(); }));
    type(QStringLiteral("20"));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return database.count("sales") == 1; }));
    ASSERT_TRUE(
        TestEnv::waitUntil([&] { return screen->completedDialog() && screen->completedDialog()->isVisible(); }));
    press(Qt::Key_Escape);
    ASSERT_TRUE(
        TestEnv::waitUntil([&] { return !screen->completedDialog() || !screen->completedDialog()->isVisible(); }));

    scan("J-1", 1);
    press(Qt::Key_F3);
    press(Qt::Key_F12);
    auto* card = shown<pos::CompleteSaleDialog>();
    ASSERT_TRUE(card);
    press(Qt::Key_Return);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return database.count("sales") == 2; }));
    press(Qt::Key_Escape);

    scan("J-1", 1);
    press(Qt::Key_F4);
    auto* split = shown<pos::SplitPaymentDialog>();
    ASSERT_TRUE(split);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return QApplication::focusWidget() == split->cashField(); }));
    type(QStringLiteral("5"));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return database.count("sales") == 3; }));

    // 19 a sale: cash 19 (20 handed over), card 19, then 5 cash and 14 card.
    EXPECT_EQ(database.scalar("SELECT group_concat(payment_method || ':' || total_amount, ' ') FROM "
                              "(SELECT * FROM sales ORDER BY created_at, rowid)"),
              "cash:19.0 card:19.0 mixed:19.0");
    EXPECT_EQ(database.scalar("SELECT group_concat(part, ' ') FROM (SELECT p.method || ':' || p.amount AS part FROM "
                              "sale_payments p JOIN sales s ON s.id = p.sale_id WHERE s.payment_method = 'mixed' "
                              "ORDER BY p.method)"),
              "card:14.0 cash:5.0");
    EXPECT_EQ(database.scalar("SELECT current_stock FROM products WHERE id = 'j'"), "47.0");
}

// A held cart is kept in the file: after the page and the connection are gone it is listed
// with its time, lines and total, and resumed at today's prices, then sold.
TEST_F(CounterKeysTest, AHeldCartSurvivesARestart) {
    insertProduct("j", "Juice", 50, 10, 19, "J-1");
    insertProduct("t", "Tea", 50, 1, 3, "T-1");
    openWithHeldCarts();
    scan("J-1", 1);
    scan("T-1", 2);
    scan("T-1", 3);
    ASSERT_TRUE(screen->heldCartsButton()->isVisible());
    screen->heldCartsButton()->click();
    auto* list = shown<pos::HeldCartsDialog>();
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->rows().isEmpty());
    list->holdButton()->click();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return database.count("held_carts") == 1; }));
    ASSERT_TRUE(cartUnits(0));
    EXPECT_EQ(database.count("sales"), 0);
    EXPECT_EQ(database.scalar("SELECT total FROM held_carts"), "25.0");

    // The till closes: the page, then the file's connection.
    window.reset();
    TestEnv::flushEvents();
    TestEnv::wait(database.shared()->close());
    TestEnv::wait(database.shared()->reopen());
    database.exec("UPDATE products SET selling_price = 4 WHERE id = 't'");

    openWithHeldCarts();
    screen->heldCartsButton()->click();
    list = shown<pos::HeldCartsDialog>();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->rows().size(), 1);
    EXPECT_FALSE(list->holdButton()->isEnabled());
    const auto texts = [&] {
        QStringList all;
        for (auto* label : list->rows().first()->findChildren<AppLabel*>()) all << label->text();
        return all;
    }();
    EXPECT_TRUE(texts.contains(trPlural("pos.held.lines", 2))) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(CurrencyFormatter::format(25))) << texts.join('|').toStdString();
    list->resumeButton(0)->click();
    ASSERT_TRUE(cartUnits(3));
    EXPECT_EQ(database.count("held_carts"), 0);
    EXPECT_EQ(database.count("held_cart_lines"), 0);
    // Today's price: 19 + 2 × 4.
    EXPECT_DOUBLE_EQ(screen->posCubit()->state().cart->totals.totalAmount, 27.0);
    press(Qt::Key_F3);
    press(Qt::Key_F12);
    ASSERT_TRUE(shown<pos::CompleteSaleDialog>());
    press(Qt::Key_Return);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return database.count("sales") == 1; }));
    EXPECT_EQ(database.scalar("SELECT total_amount FROM sales"), "27.0");
    EXPECT_EQ(database.scalar("SELECT current_stock FROM products WHERE id = 't'"), "48.0");
    // Held carts are this till's own: no event was written for them.
    EXPECT_EQ(database.scalar("SELECT COUNT(*) FROM outbox_events WHERE kind LIKE '%held%'"), "0");
}

// A resumed line whose stock has gone is refused as a scan would be, and named.
TEST_F(CounterKeysTest, AResumedLineShortOfStockIsNamed) {
    insertProduct("j", "Juice", 50, 10, 19, "J-1");
    insertProduct("t", "Tea", 5, 1, 3, "T-1");
    openWithHeldCarts();
    scan("J-1", 1);
    type(QStringLiteral("3*T-1"));
    ASSERT_TRUE(cartUnits(4));
    auto holding = screen->heldCarts()->holdCurrent();
    ASSERT_TRUE(TestEnv::wait(std::move(holding)));
    database.exec("UPDATE products SET current_stock = 2 WHERE id = 't'");
    window.reset();
    TestEnv::flushEvents();
    openWithHeldCarts();
    const QString id = QString::fromStdString(database.scalar("SELECT id FROM held_carts"));
    auto resuming = screen->heldCarts()->resume(id);
    EXPECT_FALSE(TestEnv::wait(std::move(resuming)));
    ASSERT_TRUE(cartUnits(1));
    EXPECT_EQ(snackText(), trKey("pos.held.refused", {{"names", "Tea"}}));
}

// The help and the held carts in both themes and languages, into AMBREL_SCREENSHOT_DIR.
TEST_F(CounterKeysTest, Screenshots) {
    const QString dir = Screenshots::directory();
    if (dir.isEmpty()) GTEST_SKIP() << "AMBREL_SCREENSHOT_DIR is not set";
    insertProduct("j", "Juice", 50, 10, 19, "J-1");
    insertProduct("t", "Tea", 50, 1, 3, "T-1");
    for (const bool dark : {false, true}) {
        for (const QString& locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
            SCOPED_TRACE(locale.toStdString());
            AppTheme::apply(dark, false);
            Localization::instance().setLocale(locale);
            database.exec("DELETE FROM held_cart_lines");
            database.exec("DELETE FROM held_carts");
            openWithHeldCarts();
            if (locale == QLatin1String("ar")) window->setLayoutDirection(Qt::RightToLeft);
            for (const char* code : {"J-1", "T-1"}) {
                type(QString::fromLatin1(code));
                TestEnv::flushEvents();
            }
            ASSERT_TRUE(cartUnits(2));
            auto holding = screen->heldCarts()->holdCurrent();
            ASSERT_TRUE(TestEnv::wait(std::move(holding)));
            type(QStringLiteral("J-1"));
            ASSERT_TRUE(cartUnits(1));

            press(Qt::Key_F1);
            ASSERT_TRUE(shown<pos::CounterKeysHelp>());
            TestEnv::waitForAnimations();
            ASSERT_TRUE(Screenshots::save(window.get(), dir, QStringLiteral("pos_keys_help"), dark, locale));
            press(Qt::Key_Escape);
            ASSERT_TRUE(noneShown<pos::CounterKeysHelp>());

            screen->heldCartsButton()->click();
            auto* list = shown<pos::HeldCartsDialog>();
            ASSERT_TRUE(list);
            TestEnv::waitForAnimations();
            ASSERT_TRUE(Screenshots::save(window.get(), dir, QStringLiteral("pos_held_carts"), dark, locale));
            list->reject();
            ASSERT_TRUE(noneShown<pos::HeldCartsDialog>());
            window.reset();
            TestEnv::flushEvents();
        }
    }
    Localization::instance().setLocale(QStringLiteral("en"));
    AppTheme::apply(false, false);
}
