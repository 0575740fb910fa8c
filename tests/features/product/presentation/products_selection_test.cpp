// Choosing products on the products page with the mouse and keys, and printing their labels.

#include "products_page_fixture.h"

#include "core/localization/locale_texts.h"
#include "core/localization/localization.h"
#include "core/navigation/label_requests.h"
#include "core/widgets/app_icon_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/custom_text_field.h"
#include "features/product/presentation/cubit/product_cubit.h"
#include "features/product/presentation/dialogs/product_details_dialog.h"
#include "features/product/presentation/screens/product_screen.h"
#include "features/product/presentation/widgets/product_card.h"
#include "features/product/presentation/widgets/product_filter_bar.h"
#include "features/product/presentation/widgets/product_grid.h"
#include "features/product/presentation/widgets/product_grid_card.h"
#include "features/product/presentation/widgets/product_list_view.h"
#include "support/test_env.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace {

using Shown = ProductListView::Shown;

class ProductsSelection : public ProductsPageFixture {
protected:
    ~ProductsSelection() override {
        LabelRequests::setOpener({});
        Localization::instance().setLocale(QStringLiteral("en"));
    }

    // Seeds n products "P001".."Pn", newest last; for more than a page.
    void seedMany(int n) {
        for (int i = 1; i <= n; ++i) {
            const QString number = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
            const QString time = QStringLiteral("2025-01-01 %1:%2:00.000")
                                     .arg(8 + i / 60, 2, 10, QLatin1Char('0'))
                                     .arg(i % 60, 2, 10, QLatin1Char('0'));
            insertProduct(("p" + number).toStdString(), ("P" + number).toStdString(), ("SKU-" + number).toStdString(),
                          1, 1, 5, 1, time.toStdString());
        }
    }

    void showGrid(bool grid) {
        auto* toggle = screen->filterBar()->viewToggle();
        QTest::mouseClick(grid ? toggle->gridButton() : toggle->listButton(), Qt::LeftButton);
        waitForCards();
        ASSERT_EQ(list()->shown(), grid ? Shown::grid : Shown::list);
    }

    QList<ProductCardBase*> shownCards() const {
        waitForCards();
        QList<ProductCardBase*> cards;
        if (list()->shown() == Shown::grid)
            for (auto* card : list()->grid()->cards()) cards << card;
        else
            for (auto* row : list()->rows()) cards << row;
        return cards;
    }

    ProductCardBase* cardOf(const QString& name) const {
        for (ProductCardBase* card : shownCards())
            if (card->product().name == name) return card;
        return nullptr;
    }

    // A click on the card's name, as the pointer would make it.
    void click(const QString& name, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        ProductCardBase* card = cardOf(name);
        ASSERT_NE(card, nullptr) << name.toStdString();
        QTest::mouseClick(card->nameLabel(), Qt::LeftButton, modifiers);
        TestEnv::flushEvents();
    }

    void search(const QString& text) {
        QLineEdit* edit = screen->filterBar()->searchBar()->field()->lineEdit();
        edit->setFocus();
        edit->selectAll();
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            QTest::keyClicks(edit, text);
        TestEnv::waitUntil([&] {
            const auto* success = std::get_if<ProductSuccess>(&screen->productCubit()->state());
            return success && success->searchQuery.value_or(QString()) == text;
        });
        waitForCards();
    }

    // Names of the chosen products, as the page would ask labels for them.
    QStringList chosen() const {
        QStringList names;
        for (const QString& id : list()->selectedIds()) names << QStringLiteral("P") + id.mid(1);
        return names;
    }

    // Names on the shown cards that are marked chosen; a grid card's check mark shows with it.
    QStringList marked() const {
        QStringList names;
        for (ProductCardBase* card : shownCards()) {
            if (auto* cell = qobject_cast<ProductGridCard*>(card)) {
                EXPECT_EQ(cell->checkMark()->isVisible(), card->isSelected()) << card->product().name.toStdString();
            }
            if (card->isSelected()) names << card->product().name;
        }
        return names;
    }

    void activate() {
        QApplication::setActiveWindow(window.get());
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(window.get());
    }

    void keys(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, Qt::Key(key), modifiers);
        TestEnv::flushEvents();
    }
};

struct Click {
    const char* name;
    Qt::KeyboardModifiers modifiers;
};

struct ClickCase {
    const char* what;
    QList<Click> clicks;
    QStringList chosen;  // in the order shown (newest first)
};

const Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
const Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
const Qt::KeyboardModifiers kPlain = Qt::NoModifier;

TEST_F(ProductsSelection, CtrlAndShiftClicksOnRowsAndCardsChooseProducts) {
    const QList<ClickCase> cases = {
        {"Ctrl toggles", {{"P10", kCtrl}, {"P08", kCtrl}, {"P10", kCtrl}}, {"P08"}},
        {"Shift adds the range from the last Ctrl+click",
         {{"P09", kCtrl}, {"P06", kShift}},
         {"P09", "P08", "P07", "P06"}},
        {"Shift backwards keeps what was chosen before",
         {{"P10", kCtrl}, {"P04", kCtrl}, {"P06", kShift}},
         {"P10", "P06", "P05", "P04"}},
        {"a second Shift+click adds from the same start",
         {{"P05", kCtrl}, {"P03", kShift}, {"P07", kShift}},
         {"P07", "P06", "P05", "P04", "P03"}},
        {"Shift with nothing clicked before chooses one", {{"P07", kShift}}, {"P07"}},
        {"Ctrl+Shift adds a range too", {{"P02", kCtrl}, {"P01", kCtrl | kShift}}, {"P02", "P01"}},
        {"a plain click chooses nothing", {{"P03", kPlain}}, {}},
        {"a plain click keeps what was chosen", {{"P03", kCtrl}, {"P05", kPlain}}, {"P03"}},
    };
    seedProducts(10);
    openPage();
    for (bool grid : {false, true}) {
        showGrid(grid);
        for (const ClickCase& c : cases) {
            SCOPED_TRACE(std::string(grid ? "grid: " : "list: ") + c.what);
            list()->clearSelection();
            for (const Click& step : c.clicks) click(QString::fromLatin1(step.name), step.modifiers);
            EXPECT_EQ(chosen(), c.chosen);
            EXPECT_EQ(marked(), c.chosen);
            EXPECT_EQ(screen->selectionLabel()->isVisible(), !c.chosen.isEmpty());
        }
    }
    // a click on the card, plain or not, opens nothing
    EXPECT_EQ(window->findChild<ProductDetailsDialog*>(), nullptr);
}

// The choice is the page's, not the cards': it stays while a search hides a product and shows
// it again on another card, across the views and pages, and a deleted product leaves it.
TEST_F(ProductsSelection, TheChoiceSurvivesSearchesViewsAndPages) {
    seedProducts(25);
    openPage();
    activate();
    click("P25", kCtrl);
    click("P21", kCtrl);
    EXPECT_EQ(screen->selectionLabel()->text(), "2 selected");

    search("P03");
    EXPECT_EQ(rowNames(), QStringList({"P03"}));
    EXPECT_EQ(marked(), QStringList());
    EXPECT_EQ(screen->selectionLabel()->text(), "2 selected");
    click("P03", kCtrl);
    EXPECT_EQ(screen->selectionLabel()->text(), "3 selected");
    search("");
    EXPECT_EQ(marked(), QStringList({"P25", "P21"}));

    showGrid(true);
    EXPECT_EQ(marked(), QStringList({"P25", "P21"}));
    list()->nextButton()->click();
    waitForCards();
    EXPECT_EQ(marked(), QStringList({"P03"}));
    click("P02", kCtrl);
    list()->previousButton()->click();
    waitForCards();
    EXPECT_EQ(marked(), QStringList({"P25", "P21"}));
    showGrid(false);
    EXPECT_EQ(marked(), QStringList({"P25", "P21"}));
    EXPECT_EQ(chosen(), QStringList({"P25", "P21", "P03", "P02"}));

    const ProductDeleteResult deleted = TestEnv::wait(screen->productCubit()->deleteProduct("p21"));
    ASSERT_TRUE(deleted.deleted);
    TestEnv::waitUntil([&] { return screen->selectionLabel()->text() == "3 selected"; });
    EXPECT_EQ(chosen(), QStringList({"P25", "P03", "P02"}));
    EXPECT_EQ(marked(), QStringList({"P25"}));
}

// Ctrl+A adds what the filters show, on every page; Escape clears; both act where the list
// has the focus, so the search field keeps its own Ctrl+A.
TEST_F(ProductsSelection, CtrlAChoosesWhatTheFilterShowsAndEscapeClears) {
    seedProducts(25);
    openPage();
    activate();
    click("P25", kCtrl);
    search("P1");  // P19..P10
    QLineEdit* edit = screen->filterBar()->searchBar()->field()->lineEdit();
    ASSERT_TRUE(edit->hasFocus());
    keys(Qt::Key_A, kCtrl);
    EXPECT_EQ(edit->selectedText(), "P1");
    EXPECT_EQ(list()->selection().size(), 1);

    click("P15");  // a plain click moves the focus to the list
    ASSERT_TRUE(list()->isAncestorOf(QApplication::focusWidget()));
    keys(Qt::Key_A, kCtrl);
    EXPECT_EQ(chosen(), QStringList({"P19", "P18", "P17", "P16", "P15", "P14", "P13", "P12", "P11", "P10", "P25"}));
    EXPECT_EQ(screen->selectionLabel()->text(), "11 selected");

    search("");
    EXPECT_EQ(marked(), QStringList({"P25", "P19", "P18", "P17", "P16", "P15", "P14", "P13", "P12", "P11", "P10"}));
    click("P20");
    keys(Qt::Key_Escape);
    EXPECT_TRUE(list()->selection().isEmpty());
    EXPECT_EQ(marked(), QStringList());
    EXPECT_FALSE(screen->selectionLabel()->isVisible());

    // the × beside the count clears too
    click("P20", kCtrl);
    ASSERT_TRUE(screen->clearSelectionButton()->isVisible());
    QTest::mouseClick(screen->clearSelectionButton(), Qt::LeftButton);
    EXPECT_TRUE(list()->selection().isEmpty());
    EXPECT_FALSE(screen->selectionLabel()->isVisible());
}

TEST_F(ProductsSelection, PrintLabelsAsksForALabelOfEachChosenProduct) {
    QList<QList<LabelRequest>> asked;
    LabelRequests::setOpener([&](QWidget*, QList<LabelRequest> requests) { asked << requests; });
    seedProducts(25);
    openPage();
    click("P24", kCtrl);
    click("P22", kShift);
    list()->nextButton()->click();
    waitForCards();
    click("P01", kCtrl);
    search("P0");  // P24..P22 hidden; P01 shown
    QTest::mouseClick(screen->labelsButton(), Qt::LeftButton);
    ASSERT_EQ(asked.size(), 1);
    QStringList ids;
    for (const LabelRequest& request : asked[0]) {
        ids << request.productId;
        EXPECT_EQ(request.count, 1);
    }
    // those shown first, then the rest in the catalogue's order
    EXPECT_EQ(ids, QStringList({"p01", "p24", "p23", "p22"}));

    list()->clearSelection();
    QTest::mouseClick(screen->labelsButton(), Qt::LeftButton);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[1].isEmpty());  // the labels open for products picked there
}

TEST_F(ProductsSelection, TheCountSaysHowManyInBothLanguages) {
    struct Case {
        int count;
        const char* english;
        QString arabic;  // {n}: the number as the page writes it
    };
    const QList<Case> cases = {
        {1, "1 selected", QStringLiteral("منتج واحد محدد")},    {2, "2 selected", QStringLiteral("منتجان محددان")},
        {3, "3 selected", QStringLiteral("{n} منتجات محددة")},  {11, "11 selected", QStringLiteral("{n} منتجًا محددًا")},
        {100, "100 selected", QStringLiteral("{n} منتج محدد")}, {102, "102 selected", QStringLiteral("{n} منتج محدد")},
    };
    seedMany(102);
    for (const QString& locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
        Localization::instance().setLocale(locale);
        openPage();
        for (const Case& c : cases) {
            SCOPED_TRACE(locale.toStdString() + " " + std::to_string(c.count));
            list()->clearSelection();
            // the first c.count products, newest first, across pages
            const ProductList all = std::get<ProductSuccess>(screen->productCubit()->state()).products;
            const QString first = all[0].name;
            const QString last = all[c.count - 1].name;
            if (c.count > 20) {
                screen->productCubit()->searchProducts(last);
                waitForCards();
                click(last, kCtrl);
                screen->productCubit()->searchProducts(QString());
                waitForCards();
                click(first, kShift);
            } else {
                click(first, kCtrl);
                if (c.count > 1) click(last, kShift);
            }
            ASSERT_EQ(list()->selection().size(), c.count);
            const QString expected =
                locale == QLatin1String("en")
                    ? QString::fromUtf8(c.english)
                    : QString(c.arabic).replace(QStringLiteral("{n}"), displayLocale().toString(c.count));
            EXPECT_EQ(screen->selectionLabel()->text(), expected);
            EXPECT_EQ(screen->selectionLabel()->text(), trPlural("products.selection.count", c.count));
        }
    }
}

}  // namespace
