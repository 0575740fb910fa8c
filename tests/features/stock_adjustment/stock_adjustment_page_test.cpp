#include "adjustment_page_fixture.h"

#include "core/localization/localization.h"
#include "core/state/effective_settings.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/material_icon_view.h"
#include "features/product/presentation/cubit/product_cubit.h"
#include "features/stock_adjustment/presentation/cubit/stock_adjustment_cubit.h"
#include "features/stock_adjustment/presentation/dialogs/complete_adjustment_dialog.h"
#include "features/stock_adjustment/presentation/screens/stock_adjustment_page.h"
#include "features/stock_adjustment/presentation/sections/footer_actions.h"
#include "features/stock_adjustment/presentation/sections/impact_analysis_panel.h"
#include "features/stock_adjustment/presentation/sections/product_search_section.h"
#include "features/stock_adjustment/presentation/sections/reason_dropdown.h"
#include "features/stock_adjustment/presentation/tables/adjustment_quantity_field.h"
#include "features/stock_adjustment/presentation/tables/adjustment_row.h"
#include "features/stock_adjustment/presentation/tables/adjustment_table.h"
#include "features/stock_adjustment/presentation/widgets/warning_badge.h"
#include "support/test_env.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

using namespace stock_adjustment;

namespace {

class StockAdjustmentPageTest : public AdjustmentPageFixture {
protected:
    const StockAdjustmentLoaded& state() const { return std::get<StockAdjustmentLoaded>(page->cubit()->state()); }
    AdjustmentRow* row(int i) const { return page->table()->rows().at(size_t(i)); }
    CompleteAdjustmentDialog* openDialog() const {
        auto* dialog = page->completeDialog();
        return dialog && dialog->isVisible() ? dialog : nullptr;
    }
};

}  // namespace

TEST_F(StockAdjustmentPageTest, TheQuantityFieldKeepsWhatWasTypedAndTakesOnlySignedWholeNumbers) {
    openPage();
    pick(QStringLiteral("Cola"));
    ASSERT_EQ(page->table()->rows().size(), 1u);
    auto* field = row(0)->quantityField();
    auto typeOver = [&](const char* typed) {
        page->cubit()->updateAdjustmentQty(state().adjustment.items[0].id, 5);  // a known start
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, QString::fromLatin1(typed));
    };
    struct Taken {
        const char* typed;
        bool leave;  // leave the field instead of pressing Enter
        qint64 quantity;
        const char* shown;
    };
    const Taken taken[] = {
        {"12", false, 12, "+12"},
        {"-4", true, -4, "-4"},
        {"+0", false, 0, ""},
        {"", false, 0, ""},
        {"-", true, 0, ""},
        {"+", false, 0, ""},
        {" 7 ", false, 7, "+7"},
        {"+8", true, 8, "+8"},
        {"999999999", false, 999999999, "+999999999"},
        {"-999999999", true, -999999999, "-999999999"},
    };
    for (const auto& c : taken) {
        typeOver(c.typed);
        EXPECT_TRUE(field->errorText().isEmpty()) << c.typed;
        if (c.leave)
            field->clearFocus();
        else
            QTest::keyClick(field, Qt::Key_Return);
        TestEnv::flushEvents();
        EXPECT_EQ(state().adjustment.items[0].adjustmentQuantity, c.quantity) << c.typed;
        EXPECT_EQ(field->text(), QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_TRUE(field->errorText().isEmpty()) << c.typed;
    }

    // Refused: every character stays, the reason shows while typing and after Enter or
    // leaving, and the line keeps its quantity.
    struct Refused {
        const char* typed;
        const char* message;
        bool leave;
    };
    const Refused refused[] = {
        {"12.5", "numberInput.notWhole", false},
        {"1e3", "numberInput.invalid", false},
        {"0x10", "numberInput.invalid", true},
        {"a1b2", "numberInput.invalid", false},
        {"+-3", "numberInput.invalid", false},
        {"1+2", "numberInput.invalid", true},
        {"1,000", "numberInput.invalid", false},
        {"--2", "numberInput.invalid", false},
        {"1000000000", "numberInput.tooLarge", false},
        {"-1000000000", "numberInput.tooLarge", true},
        {"99999999999999999999", "numberInput.tooLarge", false},
        {"9223372036854775807", "numberInput.tooLarge", false},
    };
    for (const auto& c : refused) {
        typeOver(c.typed);
        EXPECT_EQ(field->text(), QString::fromLatin1(c.typed)) << c.typed;
        EXPECT_EQ(field->errorText(), trKey(c.message)) << c.typed;
        if (c.leave)
            field->clearFocus();
        else
            QTest::keyClick(field, Qt::Key_Return);
        TestEnv::flushEvents();
        EXPECT_EQ(state().adjustment.items[0].adjustmentQuantity, 5) << c.typed;
        EXPECT_EQ(field->text(), QString::fromLatin1(c.typed)) << c.typed;
        EXPECT_EQ(field->errorText(), trKey(c.message)) << c.typed;
        EXPECT_EQ(field->toolTip(), trKey(c.message)) << c.typed;
        EXPECT_EQ(field->borderColor(), AppTheme::colors().error) << c.typed;
    }
    // Typing on until the text reads clears the message.
    typeOver("12.");
    EXPECT_TRUE(field->errorText().isEmpty());
    QTest::keyClick(field, Qt::Key_5);
    EXPECT_EQ(field->errorText(), trKey("numberInput.notWhole"));
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_TRUE(field->errorText().isEmpty());
    QTest::keyClick(field, Qt::Key_Return);
    TestEnv::flushEvents();
    EXPECT_EQ(state().adjustment.items[0].adjustmentQuantity, 12);
}

// What each typed text leaves in the database: a refused text stops the completion
// (from the field's Ctrl+Enter or the footer's button), a readable one is what is stored.
TEST_F(StockAdjustmentPageTest, OnlyAReadableQuantityIsEverStored) {
    openPage();
    pick(QStringLiteral("Cola"));  // stock 10
    page->searchSection()->reasonDropdown()->choose(2);
    auto* field = row(0)->quantityField();
    struct Case {
        const char* typed;
        bool footer;
    };
    const Case refused[] = {{"12.5", false}, {"1e3", true}, {"0x10", false},      {"-5.5", true},
                            {"a1b2", false}, {"+-3", true}, {"1000000000", false}};
    for (const Case& c : refused) {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, QString::fromLatin1(c.typed));
        if (c.footer)
            page->footer()->completeButton()->click();
        else
            QTest::keyClick(field, Qt::Key_Return, Qt::ControlModifier);
        TestEnv::flushEvents();
        EXPECT_EQ(openDialog(), nullptr) << c.typed;
        EXPECT_TRUE(TestEnv::waitUntil([&] {
            return TestEnv::lastMessage(window.get()) == trKey("stockAdjustments.form.quantityInputErrors");
        })) << c.typed;
        EXPECT_EQ(field->text(), QString::fromLatin1(c.typed)) << c.typed;
        EXPECT_TRUE(field->hasFocus()) << c.typed;
        EXPECT_EQ(state().adjustment.items[0].adjustmentQuantity, 0) << c.typed;
        EXPECT_EQ(db.count("stock_adjustments"), 0) << c.typed;
        EXPECT_DOUBLE_EQ(stockOf("x"), 10) << c.typed;
    }

    // A readable quantity typed without Enter is taken by the completion itself.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, QStringLiteral("12"));
    page->footer()->completeButton()->click();
    TestEnv::flushEvents();
    ASSERT_NE(openDialog(), nullptr);
    openDialog()->confirmButton()->click();
    ASSERT_TRUE(answerAdminPassword());
    ASSERT_TRUE(TestEnv::waitUntil([&] { return db.count("stock_adjustments") == 1 && !state().isSaving; }));
    EXPECT_DOUBLE_EQ(stockOf("x"), 22);
    EXPECT_EQ(db.scalar("SELECT CAST(adjustment_quantity AS INTEGER) FROM stock_adjustment_items"), "12");
}

TEST_F(StockAdjustmentPageTest, RowsAndPanelShowTheResultingStock) {
    insertProduct("z", "Tea", 3, 1.5, 10);
    openPage();
    pick(QStringLiteral("Tea"));
    pick(QStringLiteral("Tea"));  // chosen again: still one line
    ASSERT_EQ(page->table()->rows().size(), 1u);
    EXPECT_TRUE(row(0)->information()->detailText().contains(QStringLiteral("SKU-z")));
    EXPECT_EQ(row(0)->currentStockLabel()->text(), QStringLiteral("3 pcs"));  // whole units without ".0"
    const QString id = state().adjustment.items[0].id;

    struct Case {
        qint64 quantity;
        const char* newStock;
        std::optional<WarningLevel> badge;
        bool tinted;
        bool errorBorder;
    };
    const Case cases[] = {{-5, "-2", WarningLevel::negative, true, true},
                          {-3, "0", WarningLevel::out, false, true},
                          {4, "7", WarningLevel::low, false, false},
                          {8, "11", std::nullopt, false, false}};
    const auto& colors = AppTheme::colors();
    for (const auto& c : cases) {
        page->cubit()->updateAdjustmentQty(id, c.quantity);
        // The row's colour change animates; a loaded machine may need longer than its duration.
        TestEnv::waitUntil([&] {
            return (row(0)->background() != QColor(Qt::transparent)) == c.tinted &&
                   (row(0)->quantityField()->fillColor() != colors.surface) == c.tinted;
        });
        EXPECT_EQ(row(0)->newStock()->label()->text(), QString::fromLatin1(c.newStock)) << c.quantity;
        EXPECT_EQ(row(0)->newStock()->badge()->isVisibleTo(row(0)), c.badge.has_value()) << c.quantity;
        if (c.badge) {
            EXPECT_EQ(row(0)->newStock()->badge()->level(), *c.badge);
        }
        EXPECT_EQ(row(0)->background() != QColor(Qt::transparent), c.tinted) << c.quantity;
        auto* field = row(0)->quantityField();
        EXPECT_EQ(field->borderColor() == colors.error, c.errorBorder) << c.quantity;
        EXPECT_EQ(field->fillColor() != colors.surface, c.tinted) << c.quantity;
        EXPECT_EQ(field->textColor(), c.quantity > 0 ? colors.primary : colors.error) << c.quantity;
        const auto& preview = page->panel()->previewItems();
        ASSERT_EQ(preview.size(), 1);
        EXPECT_EQ(preview[0]->toValue()->text(), QString::fromLatin1(c.newStock));
        EXPECT_EQ(preview[0]->badge() != nullptr, c.badge.has_value());
    }
    page->cubit()->updateAdjustmentQty(id, 0);
    TestEnv::flushEvents();
    EXPECT_TRUE(page->panel()->previewItems().isEmpty());
    EXPECT_TRUE(page->panel()->noAdjustmentsLabel()->isVisibleTo(page->panel()));
    EXPECT_EQ(row(0)->quantityField()->text(), QString());
}

TEST_F(StockAdjustmentPageTest, PanelAndCardsFollowTheWindowWidth) {
    struct Case {
        int windowWidth;
        int panel;
        int card;
    };
    for (const Case c : {Case{1280, 340, 158}, Case{1600, 340, 158}, Case{1100, 280, 128}}) {
        openPage(QSize(c.windowWidth, 720));
        TestEnv::flushEvents();
        EXPECT_EQ(page->panel()->width(), c.panel) << c.windowWidth;
        EXPECT_EQ(page->panel()->increaseCard()->width(), c.card) << c.windowWidth;
        EXPECT_EQ(page->panel()->decreaseCard()->width(), c.card) << c.windowWidth;
    }
    EXPECT_TRUE(page->searchSection()->isStacked());  // 1100 - 280 leaves less than 900
}

TEST_F(StockAdjustmentPageTest, KeyboardAsANewUserMeetsIt) {
    openPage();
    pick(QStringLiteral("Cola"));
    pick(QStringLiteral("Chips"));
    page->setFocus();
    press(Qt::Key_Delete);  // nothing selected: nothing removed
    EXPECT_EQ(state().adjustment.items.size(), 2);

    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(state().isDraftSaved);
    EXPECT_EQ(page->footer()->draftStatus()->text(), trKey("stockAdjustments.form.draftSaved"));
    QTest::mouseClick(row(1), Qt::LeftButton, {}, QPoint(60, 20));
    EXPECT_EQ(state().selectedRowId, state().adjustment.items[1].id);
    EXPECT_TRUE(state().isDraftSaved);  // selecting is no change
    page->setFocus();
    press(Qt::Key_Delete);
    ASSERT_EQ(state().adjustment.items.size(), 1);
    EXPECT_EQ(state().adjustment.items[0].productName, QStringLiteral("Cola"));

    press(Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);  // the keypad's Enter is not the shortcut
    EXPECT_FALSE(state().errorMessage.has_value());
    EXPECT_EQ(snackText(), QString());
    press(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(TestEnv::waitUntil(
        [&] { return TestEnv::lastMessage(window.get()) == QStringLiteral("you should choose a reason."); }));
    EXPECT_EQ(openDialog(), nullptr);
    EXPECT_FALSE(state().errorMessage.has_value());  // shown once, then cleared
}

TEST_F(StockAdjustmentPageTest, DraftStatusFollowsSaveAndTheNextChange) {
    openPage();
    auto* status = page->footer()->draftStatus();
    const QString unsaved = status->text();
    pick(QStringLiteral("Cola"));
    press(Qt::Key_S, Qt::MetaModifier);
    const QString saved = status->text();
    EXPECT_NE(saved, unsaved);
    page->searchSection()->reasonDropdown()->choose(2);
    EXPECT_EQ(state().adjustment.reason, AdjustmentReason::damaged);
    EXPECT_EQ(status->text(), unsaved);
    press(Qt::Key_S, Qt::ControlModifier);
    typeQuantity(0, QStringLiteral("3"));
    EXPECT_EQ(status->text(), unsaved);
    page->searchSection()->reasonDropdown()->choose(0);
    EXPECT_EQ(state().adjustment.reason, std::nullopt);
    press(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(TestEnv::waitUntil(
        [&] { return TestEnv::lastMessage(window.get()) == QStringLiteral("you should choose a reason."); }));
}

// The whole flow on a real database, as a shop owner does it.
TEST_F(StockAdjustmentPageTest, CompletingAsksDialogThenPasswordThenWrites) {
    EffectiveSettingsValues allowing;  // Chips goes below zero
    allowing.allowNegativeStock = true;
    EffectiveSettings::instance().set(allowing);
    openPage();
    pick(QStringLiteral("Cola"));
    pick(QStringLiteral("Chips"));
    typeQuantity(0, QStringLiteral("5"));
    typeQuantity(1, QStringLiteral("-3"));
    page->searchSection()->reasonDropdown()->choose(2);

    // Cancel: no password is asked, nothing changes.
    page->footer()->completeButton()->click();
    TestEnv::flushEvents();
    ASSERT_NE(openDialog(), nullptr);
    openDialog()->cancelButton()->click();
    TestEnv::flushEvents();
    EXPECT_EQ(openDialog(), nullptr);
    EXPECT_FALSE(adminDialogShown());
    EXPECT_FALSE(state().showCompleteDialog);

    // A wrong password, then cancelling the password dialog: nothing is written.
    page->footer()->completeButton()->click();
    TestEnv::flushEvents();
    ASSERT_NE(openDialog(), nullptr);
    openDialog()->confirmButton()->click();
    ASSERT_TRUE(answerAdminPassword(QStringLiteral("wrong")));
    EXPECT_TRUE(adminDialogShown());  // stays open on a wrong password
    ASSERT_TRUE(answerAdminPassword({}, false));
    TestEnv::flushEvents();
    EXPECT_EQ(db.count("stock_adjustments"), 0);
    EXPECT_EQ(state().adjustment.status, AdjustmentStatus::draft);

    // The right password completes it.
    press(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_NE(openDialog(), nullptr);
    openDialog()->confirmButton()->click();
    ASSERT_TRUE(answerAdminPassword());
    ASSERT_TRUE(TestEnv::waitUntil([&] { return db.count("stock_adjustments") == 1 && !state().isSaving; }));
    EXPECT_TRUE(TestEnv::waitUntil([&] {
        return TestEnv::lastMessage(window.get()) == QStringLiteral("Stock adjustment completed successfully.");
    }));
    EXPECT_DOUBLE_EQ(stockOf("x"), 15);
    EXPECT_DOUBLE_EQ(stockOf("y"), -1);
    EXPECT_EQ(db.scalar("SELECT reason || '|' || status || '|' || total_items || '|' || total_quantity || '|' || "
                        "total_inventory_value_change FROM stock_adjustments"),
              "damaged|completed|2|8.0|-2.0");
    const QString log = TestEnv::readDebugLog();
    const QStringList order = {QStringLiteral("onConfirm: popping CompleteAdjustmentDialog"),
                               QStringLiteral("onConfirm: calling _authorizeAndComplete"),
                               QStringLiteral("_authorizeAndComplete: START"),
                               QStringLiteral("_authorizeAndComplete: admin dialog resolved, authorized=true"),
                               QStringLiteral("_authorizeAndComplete: calling cubit.completeAdjustment()"),
                               QStringLiteral("completeAdjustment: START"),
                               QStringLiteral("completeAdjustment: emitting isSaving=true"),
                               QStringLiteral("insertStockAdjustment: START, itemCount=2"),
                               QStringLiteral("insertStockAdjustment: txn committed, SUCCESS"),
                               QStringLiteral("completeAdjustment: SUCCESS branch, emitting final state"),
                               QStringLiteral("completeAdjustment: END")};
    qsizetype at = log.lastIndexOf(QStringLiteral("_authorizeAndComplete: not authorized, returning"));
    ASSERT_GE(at, 0);
    for (const QString& line : order) {
        const qsizetype next = log.indexOf(line, at);
        EXPECT_GT(next, at) << line.toStdString();
        at = qMax(at, next);
    }

    // The editor went on with a new adjustment: another id, no lines, nothing unsaved.
    const std::string storedId = db.scalar("SELECT id FROM stock_adjustments");
    EXPECT_NE(state().adjustment.id.toStdString(), storedId);
    EXPECT_EQ(state().adjustment.status, AdjustmentStatus::draft);
    EXPECT_TRUE(state().adjustment.items.isEmpty());
    EXPECT_TRUE(page->table()->rows().empty());
    EXPECT_EQ(page->footer()->draftStatus()->text(), trKey("stockAdjustments.form.draftSaved"));

    // Completing again at once asks for nothing and writes nothing.
    const qsizetype logged = TestEnv::readDebugLog().size();
    press(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(TestEnv::waitUntil(
        [&] { return TestEnv::lastMessage(window.get()) == QStringLiteral("you should choose a reason."); }));
    EXPECT_EQ(openDialog(), nullptr);
    EXPECT_DOUBLE_EQ(stockOf("x"), 15);
    EXPECT_EQ(db.count("stock_adjustments"), 1);
    EXPECT_FALSE(TestEnv::readDebugLog().mid(logged).contains(QStringLiteral("insertStockAdjustment: START")));

    // A new adjustment starts from the stored stock.
    ASSERT_TRUE(TestEnv::waitUntil([&] {
        const auto* loaded = std::get_if<ProductSuccess>(&page->productCubit()->state());
        if (!loaded) return false;
        for (const auto& product : loaded->allProducts)
            if (product.id == QLatin1String("x")) return product.currentStock == 15;
        return false;
    }));
    pick(QStringLiteral("Cola"));
    ASSERT_EQ(state().adjustment.items.size(), 1);
    EXPECT_DOUBLE_EQ(state().adjustment.items[0].currentStock, 15);
}

TEST_F(StockAdjustmentPageTest, LeavingThePageDuringTheDialogIsSafe) {
    openPage();
    pick(QStringLiteral("Cola"));
    typeQuantity(0, QStringLiteral("1"));
    page->searchSection()->reasonDropdown()->choose(1);
    press(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_NE(openDialog(), nullptr);
    openDialog()->confirmButton()->click();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return adminDialogShown(); }));
    window.reset();  // the user leaves while the password is asked
    TestEnv::flushEvents();
    EXPECT_EQ(db.count("stock_adjustments"), 0);
}

// A scanner needs no click: the search holds the keyboard when the page opens and gets it
// back after a scan, a quantity's Enter, a reason or a click on the page. Each scan counts
// units on the product's line ("N*code" N of them); a code of no product says so and is
// replaced by the next scan.
TEST_F(StockAdjustmentPageTest, ScansNeedNoClickAndCountUnitsOnTheirLines) {
    openPage();
    auto* search = page->searchSection()->search();
    EXPECT_TRUE(search->hasFocus());
    auto quantities = [this] {
        QStringList shown;
        for (const auto& line : state().adjustment.items)
            shown << line.productName + QLatin1Char(' ') + QString::number(line.adjustmentQuantity);
        return shown;
    };
    scan(QStringLiteral("4006381333931"));
    scan(QStringLiteral("2*SKU-y"));
    scan(QStringLiteral("3 * 4006381333931"));
    EXPECT_EQ(quantities(), (QStringList{"Cola 4", "Chips 2"}));
    EXPECT_FALSE(search->isViewOpen());
    EXPECT_TRUE(search->hasFocus());

    scan(QStringLiteral("2*0000"));
    EXPECT_TRUE(search->isViewOpen());
    EXPECT_TRUE(search->showsEmptyResults());
    EXPECT_EQ(quantities(), (QStringList{"Cola 4", "Chips 2"}));
    scan(QStringLiteral("SKU-y"));
    EXPECT_FALSE(search->isViewOpen());
    EXPECT_EQ(quantities(), (QStringList{"Cola 4", "Chips 3"}));

    typeQuantity(0, QStringLiteral("-2"));
    EXPECT_TRUE(search->hasFocus());
    scan(QStringLiteral("SKU-y"));
    page->setFocus();
    scan(QStringLiteral("SKU-y"));
    page->searchSection()->reasonDropdown()->choose(1);
    scan(QStringLiteral("SKU-y"));
    EXPECT_EQ(quantities(), (QStringList{"Cola -2", "Chips 6"}));
    EXPECT_EQ(state().adjustment.reason, AdjustmentReason::inventoryCount);

    // What was scanned is what is stored.
    press(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_NE(openDialog(), nullptr);
    openDialog()->confirmButton()->click();
    ASSERT_TRUE(answerAdminPassword());
    ASSERT_TRUE(TestEnv::waitUntil([&] { return db.count("stock_adjustments") == 1 && !state().isSaving; }));
    EXPECT_DOUBLE_EQ(stockOf("x"), 8);
    EXPECT_DOUBLE_EQ(stockOf("y"), 8);
}

// A scanner's code and Enter in the product search add that product's line.
TEST_F(StockAdjustmentPageTest, AScannedBarcodeOrSkuAddsItsLine) {
    openPage();
    auto* search = page->searchSection()->search();
    for (const char* code : {"4006381333931", "SKU-y"}) {
        search->openView();
        TestEnv::flushEvents();
        QTest::keyClicks(search->searchInput(), QString::fromLatin1(code));
        QTest::keyClick(search->searchInput(), Qt::Key_Return);
        TestEnv::flushEvents();
    }
    ASSERT_EQ(state().adjustment.items.size(), 2);
    EXPECT_EQ(state().adjustment.items[0].productName, QStringLiteral("Cola"));
    EXPECT_EQ(state().adjustment.items[1].productName, QStringLiteral("Chips"));
}
