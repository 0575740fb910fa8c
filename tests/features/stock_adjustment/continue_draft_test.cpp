// A stored draft continued in the editor: its lines and reason come back, saving writes
// that draft again, and completing turns it into the completed adjustment.

#include "adjustment_page_fixture.h"

#include "core/localization/localization.h"
#include "core/navigation/home_cubit.h"
#include "features/stock_adjustment/presentation/cubit/stock_adjustment_cubit.h"
#include "features/stock_adjustment/presentation/screens/stock_adjustment_page.h"
#include "support/test_env.h"

using namespace stock_adjustment;

namespace {

class ContinueDraftTest : public AdjustmentPageFixture {
protected:
    ContinueDraftTest() {
        db.exec("INSERT INTO stock_adjustments (id, reason, total_items, total_quantity, total_inventory_value_change, "
                "created_by, status, created_at) VALUES ('d-1', 'damaged', 2, 5, -2, 'Admin', 'draft', "
                "'2026-12-01 09:30:00')");
        db.exec("INSERT INTO stock_adjustment_items (id, stock_adjustment_id, product_id, current_stock, "
                "adjustment_quantity, new_stock, cost_price, inventory_value_change) VALUES "
                "('l-1', 'd-1', 'y', 2, 1, 3, 4, 4), ('l-2', 'd-1', 'x', 10, -4, 6, 2, -8)");
    }

    const StockAdjustmentLoaded& state() const { return std::get<StockAdjustmentLoaded>(page->cubit()->state()); }

    // Opens the editor as the history's "Continue editing" does.
    void continueDraft(const QString& id) {
        home = std::make_shared<HomeCubit>();
        home->continueAdjustment(id);
        openPage(QSize(1280, 720), home);
    }

    std::string storedLines() {
        return db.scalar("SELECT group_concat(product_id || ':' || CAST(adjustment_quantity AS INTEGER), ',') FROM "
                         "(SELECT product_id, adjustment_quantity FROM stock_adjustment_items "
                         "WHERE stock_adjustment_id = 'd-1' ORDER BY rowid)");
    }

    std::shared_ptr<HomeCubit> home;
};

}  // namespace

TEST_F(ContinueDraftTest, TheDraftsLinesAndReasonComeBackOnTodaysStock) {
    db.exec("UPDATE products SET current_stock = 7 WHERE id = 'x'");
    continueDraft("d-1");
    ASSERT_TRUE(TestEnv::waitUntil([&] { return state().adjustment.id == "d-1"; }));
    EXPECT_EQ(home->state().action, PageAction::none);
    const StockAdjustmentModel draft = state().adjustment;
    EXPECT_EQ(draft.reason, AdjustmentReason::damaged);
    EXPECT_EQ(draft.status, AdjustmentStatus::draft);
    EXPECT_TRUE(state().isStoredDraft);
    ASSERT_EQ(draft.items.size(), 2);
    EXPECT_EQ(draft.items[0].productName, "Chips");
    EXPECT_EQ(draft.items[0].adjustmentQuantity, 1);
    EXPECT_EQ(draft.items[1].productName, "Cola");
    EXPECT_EQ(draft.items[1].adjustmentQuantity, -4);
    EXPECT_DOUBLE_EQ(draft.items[1].currentStock, 7);  // the stock as it stands, not as the draft saw it
    EXPECT_DOUBLE_EQ(draft.items[1].costPrice, 2);
    EXPECT_EQ(page->table()->rows().size(), 2u);
}

TEST_F(ContinueDraftTest, SavingWritesThatDraftAndCompletingReplacesIt) {
    continueDraft("d-1");
    ASSERT_TRUE(TestEnv::waitUntil([&] { return state().adjustment.id == "d-1"; }));
    typeQuantity(1, QStringLiteral("-6"));
    const QString chips = state().adjustment.items[0].id;
    page->cubit()->removeProduct(chips);
    EXPECT_FALSE(state().isDraftSaved);
    press(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return state().isDraftSaved && !state().isSaving; }));
    EXPECT_EQ(db.count("stock_adjustments"), 1);
    EXPECT_EQ(db.scalar("SELECT status || '|' || reason || '|' || total_items FROM stock_adjustments"),
              "draft|damaged|1");
    EXPECT_EQ(storedLines(), "x:-6");
    EXPECT_DOUBLE_EQ(stockOf("x"), 10);  // a draft moves no stock

    TestEnv::wait(page->cubit()->completeAdjustment());
    EXPECT_EQ(db.count("stock_adjustments"), 1);
    EXPECT_EQ(db.scalar("SELECT id || '|' || status || '|' || total_quantity FROM stock_adjustments"),
              "d-1|completed|6.0");
    EXPECT_EQ(storedLines(), "x:-6");
    EXPECT_DOUBLE_EQ(stockOf("x"), 4);
    EXPECT_FALSE(state().isStoredDraft);
    EXPECT_NE(state().adjustment.id, "d-1");
}

TEST_F(ContinueDraftTest, AMissingOrCompletedDraftIsNotOpenedAndACompletedOneNeverChanges) {
    db.exec("UPDATE stock_adjustments SET status = 'completed'");
    continueDraft("d-1");
    EXPECT_TRUE(TestEnv::waitUntil(
        [&] { return TestEnv::lastMessage(window.get()) == trKey("stockAdjustments.draftNoLongerStored"); }));
    EXPECT_NE(state().adjustment.id, "d-1");
    EXPECT_FALSE(state().isStoredDraft);
    EXPECT_TRUE(state().adjustment.items.isEmpty());

    // Writing a draft under a completed adjustment's id is refused and changes nothing.
    StockAdjustmentModel clash = StockAdjustmentModel::draft();
    clash.id = QStringLiteral("d-1");
    clash.reason = AdjustmentReason::other;
    clash.items = {line("x", 3)};
    EXPECT_TRUE(TestEnv::wait(datasource->saveDraft(clash)).isFailure());
    clash.status = AdjustmentStatus::completed;
    EXPECT_TRUE(TestEnv::wait(datasource->insertStockAdjustment(clash)).isFailure());
    EXPECT_EQ(db.scalar("SELECT status || '|' || reason FROM stock_adjustments"), "completed|damaged");
    EXPECT_EQ(storedLines(), "y:1,x:-4");
    EXPECT_DOUBLE_EQ(stockOf("x"), 10);
}
