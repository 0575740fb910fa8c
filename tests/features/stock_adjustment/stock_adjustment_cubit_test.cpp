#include "adjustment_fixture.h"

#include "features/stock_adjustment/presentation/cubit/stock_adjustment_cubit.h"
#include "support/test_env.h"

#include <limits>

using namespace stock_adjustment;

namespace {

class StockAdjustmentCubitTest : public AdjustmentFixture {
protected:
    StockAdjustmentCubitTest() : cubit(std::make_shared<StockAdjustmentCubit>(datasource)) {
        QObject::connect(cubit.get(), &CubitBase::stateChanged, [this] { ++emissions; });
    }

    const StockAdjustmentLoaded& loaded() const { return std::get<StockAdjustmentLoaded>(cubit->state()); }
    const QList<StockAdjustmentItemModel>& items() const { return loaded().adjustment.items; }

    std::shared_ptr<StockAdjustmentCubit> cubit;
    int emissions = 0;
};

}  // namespace

TEST_F(StockAdjustmentCubitTest, NothingHappensBeforeInitialize) {
    cubit->addProduct(line("x", 0));
    cubit->saveDraft();
    cubit->requestCompleteAdjustment();
    TestEnv::wait(cubit->completeAdjustment());
    EXPECT_TRUE(std::holds_alternative<StockAdjustmentInitial>(cubit->state()));
    EXPECT_EQ(emissions, 0);
    EXPECT_TRUE(TestEnv::readDebugLog().contains(QStringLiteral("completeAdjustment: loaded is null, returning")));
}

TEST_F(StockAdjustmentCubitTest, EditingLinesSelectionAndDraftFlag) {
    cubit->initialize();
    EXPECT_EQ(loaded().adjustment.status, AdjustmentStatus::draft);
    EXPECT_FALSE(loaded().adjustment.createdAt.has_value());
    cubit->saveDraft();
    EXPECT_TRUE(loaded().isDraftSaved);

    cubit->addProduct(line("x", 7));
    ASSERT_EQ(items().size(), 1);
    EXPECT_EQ(items()[0].adjustmentQuantity, 0);  // a new line starts at 0
    EXPECT_FALSE(loaded().isDraftSaved);
    const int before = emissions;
    cubit->addProduct(line("x", 0));
    EXPECT_EQ(emissions, before);  // the same product again emits nothing
    cubit->addProduct(line("y", 0));
    const QString xId = items()[0].id;
    const QString yId = items()[1].id;

    cubit->saveDraft();
    cubit->updateAdjustmentQty(yId, -2);
    EXPECT_EQ(items()[1].adjustmentQuantity, -2);
    EXPECT_FALSE(loaded().isDraftSaved);

    cubit->selectRow(xId);
    EXPECT_EQ(loaded().selectedRowId, xId);
    cubit->selectRow(xId);
    EXPECT_EQ(loaded().selectedRowId, std::nullopt);
    cubit->selectRow(xId);
    cubit->removeProduct(yId);  // another line keeps the selection
    EXPECT_EQ(loaded().selectedRowId, xId);
    cubit->removeProduct(xId);  // the selected line clears it
    EXPECT_EQ(loaded().selectedRowId, std::nullopt);
    EXPECT_TRUE(items().isEmpty());

    cubit->updateReason(AdjustmentReason::theft);
    const QString firstId = loaded().adjustment.id;
    cubit->discardDraft();
    EXPECT_NE(loaded().adjustment.id, firstId);
    EXPECT_TRUE(loaded().adjustment.createdAt.has_value());
    EXPECT_EQ(loaded().adjustment.reason, std::nullopt);
}

TEST_F(StockAdjustmentCubitTest, RequestingCompletionChecksReasonThenQuantities) {
    cubit->initialize();
    struct Case {
        const char* name;
        std::optional<AdjustmentReason> reason;
        QList<qint64> quantities;
        const char* error;  // nullptr: the dialog is asked for
    };
    const Case cases[] = {
        {"no reason, no lines", std::nullopt, {}, "you should choose a reason."},
        {"no reason, a real line", std::nullopt, {4}, "you should choose a reason."},
        {"reason, no lines", AdjustmentReason::lost, {}, "Add at least one quantity adjustment before completing."},
        {"reason, only zeros",
         AdjustmentReason::lost,
         {0, 0},
         "Add at least one quantity adjustment before completing."},
        {"reason, a zero and a change", AdjustmentReason::lost, {0, -2}, nullptr},
    };
    for (const auto& c : cases) {
        cubit->discardDraft();
        cubit->updateReason(c.reason);
        const char* ids[] = {"x", "y"};
        for (int i = 0; i < c.quantities.size(); ++i) {
            cubit->addProduct(line(ids[i], 0));
            cubit->updateAdjustmentQty(items().back().id, c.quantities[i]);
        }
        cubit->requestCompleteAdjustment();
        EXPECT_EQ(loaded().showCompleteDialog, c.error == nullptr) << c.name;
        EXPECT_EQ(loaded().errorMessage, c.error ? std::optional(QString::fromLatin1(c.error)) : std::nullopt)
            << c.name;
        cubit->clearErrorMessage();
        cubit->dismissCompleteDialog();
    }
}

TEST_F(StockAdjustmentCubitTest, CompletingWritesOnceThenStartsANewAdjustment) {
    cubit->initialize();
    cubit->updateReason(AdjustmentReason::damaged);
    cubit->addProduct(line("x", 0));
    cubit->addProduct(line("y", 0));
    cubit->updateAdjustmentQty(items()[0].id, 5);
    cubit->updateAdjustmentQty(items()[1].id, 0);
    cubit->requestCompleteAdjustment();
    ASSERT_TRUE(loaded().showCompleteDialog);

    const QString completedId = loaded().adjustment.id;
    cubit->selectRow(items()[0].id);
    std::vector<bool> saving;
    QObject::connect(cubit.get(), &CubitBase::stateChanged, [&] { saving.push_back(loaded().isSaving); });
    auto running = cubit->completeAdjustment();
    TestEnv::wait(cubit->completeAdjustment());  // while the first runs: refused
    TestEnv::wait(std::move(running));
    EXPECT_EQ(saving, (std::vector<bool>{true, false}));
    EXPECT_EQ(db.scalar("SELECT id FROM stock_adjustments"), completedId.toStdString());
    // The editor goes on with a new, empty adjustment that has nothing unsaved.
    EXPECT_NE(loaded().adjustment.id, completedId);
    EXPECT_EQ(loaded().adjustment.status, AdjustmentStatus::draft);
    EXPECT_TRUE(items().isEmpty());
    EXPECT_FALSE(loaded().adjustment.reason.has_value());
    EXPECT_TRUE(loaded().adjustment.createdAt.has_value());
    EXPECT_TRUE(loaded().isDraftSaved);
    EXPECT_FALSE(loaded().selectedRowId.has_value());
    EXPECT_EQ(loaded().successMessage, QStringLiteral("Stock adjustment completed successfully."));
    EXPECT_FALSE(loaded().showCompleteDialog);
    EXPECT_EQ(db.count("stock_adjustment_items"), 2);  // the zero line too
    EXPECT_EQ(db.scalar("SELECT status FROM stock_adjustments"), "completed");
    EXPECT_DOUBLE_EQ(stockOf("x"), 15);
    EXPECT_TRUE(TestEnv::readDebugLog().contains(QStringLiteral("completeAdjustment: already saving, returning")));
    EXPECT_TRUE(TestEnv::readDebugLog().contains(
        QStringLiteral("completeAdjustment: datasource call returned, response=Success(data: true)")));

    // Completing again at once has nothing to complete and writes nothing.
    cubit->clearSuccessMessage();
    cubit->requestCompleteAdjustment();
    EXPECT_FALSE(loaded().showCompleteDialog);
    EXPECT_EQ(loaded().errorMessage, QStringLiteral("you should choose a reason."));
    TestEnv::wait(cubit->completeAdjustment());
    EXPECT_FALSE(loaded().isSaving);
    EXPECT_DOUBLE_EQ(stockOf("x"), 15);
    EXPECT_EQ(db.count("stock_adjustments"), 1);

    // The next adjustment is written under its own id.
    cubit->updateReason(AdjustmentReason::correction);
    cubit->addProduct(line("x", 0));
    cubit->updateAdjustmentQty(items()[0].id, -2);
    EXPECT_FALSE(loaded().isDraftSaved);
    TestEnv::wait(cubit->completeAdjustment());
    EXPECT_EQ(db.count("stock_adjustments"), 2);
    EXPECT_DOUBLE_EQ(stockOf("x"), 13);
}

TEST_F(StockAdjustmentCubitTest, QuantitiesBeyondTheInputLimitChangeNothing) {
    cubit->initialize();
    cubit->addProduct(line("x", 0));
    cubit->addProduct(line("y", 0));
    const QString id = items()[0].id;
    const qint64 refused[] = {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), 99'999'999'999,
                              1'000'000'000, -1'000'000'000};
    for (const qint64 quantity : refused) {
        cubit->updateAdjustmentQty(id, 7);
        cubit->updateAdjustmentQty(id, quantity);
        EXPECT_EQ(items()[0].adjustmentQuantity, 7) << quantity;
    }
    // The largest accepted quantities on every line keep exact totals.
    cubit->updateAdjustmentQty(items()[0].id, 999'999'999);
    cubit->updateAdjustmentQty(items()[1].id, 999'999'999);
    EXPECT_EQ(loaded().adjustment.totalIncrease(), 1'999'999'998);
    cubit->updateAdjustmentQty(items()[0].id, -999'999'999);
    cubit->updateAdjustmentQty(items()[1].id, -999'999'999);
    EXPECT_EQ(loaded().adjustment.totalDecrease(), -1'999'999'998);
    EXPECT_EQ(loaded().adjustment.toMap()["total_quantity"].get<std::int64_t>(), 1'999'999'998);
}

TEST_F(StockAdjustmentCubitTest, AFailedWriteKeepsTheDraftForCorrection) {
    cubit->initialize();
    cubit->updateReason(AdjustmentReason::correction);
    auto gone = line("y", 0);
    gone.productId = QStringLiteral("deleted-meanwhile");
    cubit->addProduct(gone);
    cubit->updateAdjustmentQty(items()[0].id, -1);
    TestEnv::wait(cubit->completeAdjustment());
    EXPECT_EQ(loaded().adjustment.status, AdjustmentStatus::draft);
    EXPECT_EQ(loaded().adjustment.reason, AdjustmentReason::correction);
    EXPECT_EQ(items().size(), 1);
    EXPECT_FALSE(loaded().isSaving);
    ASSERT_TRUE(loaded().errorMessage.has_value());
    EXPECT_TRUE(loaded().errorMessage->contains(QStringLiteral("FOREIGN KEY")));
    const QString log = TestEnv::readDebugLog();
    EXPECT_TRUE(log.contains(QStringLiteral("completeAdjustment: FAILURE branch, error=") + *loaded().errorMessage));
    EXPECT_TRUE(log.contains(QStringLiteral("completeAdjustment: END")));
}

TEST_F(StockAdjustmentCubitTest, NoReasonAtCompletionIsRefusedWithoutWriting) {
    cubit->initialize();
    cubit->addProduct(line("x", 0));
    cubit->updateAdjustmentQty(items()[0].id, 3);
    TestEnv::wait(cubit->completeAdjustment());
    EXPECT_EQ(loaded().errorMessage, QStringLiteral("you should choose a reason."));
    EXPECT_EQ(db.count("stock_adjustments"), 0);
}

TEST_F(StockAdjustmentCubitTest, AWriteOutlivesItsClosedHolder) {
    cubit->initialize();
    cubit->updateReason(AdjustmentReason::sample);
    cubit->addProduct(line("y", 0));
    cubit->updateAdjustmentQty(items()[0].id, -1);
    auto running = cubit->completeAdjustment();
    cubit->close();
    const int before = emissions;
    TestEnv::wait(std::move(running));
    EXPECT_EQ(emissions, before);
    EXPECT_DOUBLE_EQ(stockOf("y"), 1);
}
