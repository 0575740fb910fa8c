#include "history_fixture.h"

#include "features/stock_adjustment_history/presentation/cubit/stock_adjustment_history_cubit.h"
#include "support/search_fold_cases.h"
#include "support/test_env.h"

#include <QFuture>
#include <QSemaphore>

#include <SQLiteCpp/Database.h>

using namespace stock_adjustment_history;

namespace {

using Status = StockAdjustmentHistoryStatus;

class HistoryCubitTest : public HistoryFixture {
protected:
    void SetUp() override {
        insertProduct("p1", "Orange juice", "JU-Abc-1");
        insertProduct("p2", "Green tea", "TEA-2");
        cubit = std::make_unique<StockAdjustmentHistoryCubit>(datasource);
        QObject::connect(cubit.get(), &CubitBase::stateChanged, [this] { ++emitted; });
    }

    void loadAndWait() { TestEnv::wait(cubit->loadAdjustments()); }
    QStringList filteredIds() const {
        QStringList ids;
        const auto filtered = cubit->state().filteredAdjustments();
        for (std::size_t i = 0; i < filtered.size(); ++i) ids << filtered[i].id;
        return ids;
    }

    std::unique_ptr<StockAdjustmentHistoryCubit> cubit;
    int emitted = 0;
};

TEST_F(HistoryCubitTest, StartsLoadingAndEndsLoadedWithFiltersKept) {
    insertAdjustment("a1", storedNowPlus(-3600));
    // Held, so the load is still running when it is looked at.
    QSemaphore gate;
    QFuture<void> busy = db.service().run([&gate](SQLite::Database&) { gate.acquire(); });
    auto task = cubit->loadAdjustments();
    EXPECT_EQ(cubit->state().status, Status::loading);
    EXPECT_TRUE(cubit->state().loading);
    EXPECT_TRUE(cubit->state().adjustments.empty());
    EXPECT_EQ(cubit->state().selectedDateRange, DateRangeFilter::last30Days);
    // a filter changed while the load runs survives it
    cubit->updateSearchText(QStringLiteral("tea"));
    gate.release();
    TestEnv::wait(busy);
    TestEnv::wait(std::move(task));
    EXPECT_EQ(cubit->state().status, Status::loaded);
    EXPECT_FALSE(cubit->state().loading);
    EXPECT_EQ(cubit->state().adjustments.size(), 1u);
    EXPECT_EQ(cubit->state().searchText, "tea");
}

TEST_F(HistoryCubitTest, FiltersCombineAndKeepTheLoadedOrder) {
    insertAdjustment("X-abc-1", storedNowPlus(-60), "damaged", "completed", "Admin", 0, {{"p2", -1}});
    insertAdjustment("x2", storedNowPlus(-120), "theft", "draft", "admin", 0, {{"p1", 2}});
    insertAdjustment("x3", storedNowPlus(-180), "damaged", "completed", "Mona", 0, {{"p2", 3}});
    insertAdjustment("x4", storedNowPlus(-240), "Found in storage", "completed", "Karim");
    insertAdjustment("old", storedNowPlus(-31 * 24 * 3600 - 60), "damaged", "completed", "Admin");
    loadAndWait();
    ASSERT_EQ(cubit->state().adjustments.size(), 5u);
    EXPECT_EQ(filteredIds(), (QStringList{"X-abc-1", "x2", "x3", "x4"})) << "31 days old is outside the default range";

    struct Case {
        const char* label;
        std::function<void()> apply;
        QStringList expected;
    };
    const std::vector<Case> cases{
        {"search trims and ignores case: id and SKU",
         [&] { cubit->updateSearchText(QStringLiteral(" ABC ")); },
         {"X-abc-1", "x2"}},
        {"search by product name", [&] { cubit->updateSearchText(QStringLiteral("GREEN")); }, {"X-abc-1", "x3"}},
        {"search never looks at the creator", [&] { cubit->updateSearchText(QStringLiteral("mona")); }, {}},
        {"creator matches exactly", [&] { cubit->updateEmployee(QStringLiteral("admin")); }, {"x2"}},
        {"reason", [&] { cubit->updateReason(AdjustmentReason::damaged); }, {"X-abc-1", "x3"}},
        {"status", [&] { cubit->updateStatus(AdjustmentStatus::draft); }, {"x2"}},
        {"all time", [&] { cubit->updateDateRange(DateRangeFilter::allTime); }, {"X-abc-1", "x2", "x3", "x4", "old"}},
        {"a reason stored by no value name is under no reason",
         [&] { cubit->updateReason(AdjustmentReason::other); },
         {}},
        {"reason and status together",
         [&] {
             cubit->updateReason(AdjustmentReason::damaged);
             cubit->updateStatus(AdjustmentStatus::draft);
         },
         {}},
    };
    for (const Case& c : cases) {
        cubit->resetFilters();
        c.apply();
        EXPECT_EQ(filteredIds(), c.expected) << c.label;
    }
    cubit->updateReason(std::nullopt);
    cubit->updateStatus(std::nullopt);
    EXPECT_FALSE(cubit->state().selectedReason);
    EXPECT_FALSE(cubit->state().selectedStatus);
}

TEST_F(HistoryCubitTest, SelectionSurvivesResetAndReselectingEmitsNothing) {
    insertAdjustment("a1", storedNowPlus(-60));
    insertAdjustment("a2", storedNowPlus(-120));
    loadAndWait();
    const AdjustmentModel first = cubit->state().adjustments[0];
    cubit->selectAdjustment(first);
    cubit->updateSearchText(QStringLiteral("zzz"));
    cubit->updateDateRange(DateRangeFilter::today);
    cubit->resetFilters();
    EXPECT_EQ(cubit->state().searchText, "");
    EXPECT_EQ(cubit->state().selectedDateRange, DateRangeFilter::last30Days);
    ASSERT_TRUE(cubit->state().selectedAdjustment);
    EXPECT_EQ(cubit->state().selectedAdjustment->id, "a1");

    const int before = emitted;
    AdjustmentModel sameId = cubit->state().adjustments[1];
    sameId.id = QStringLiteral("a1");
    cubit->selectAdjustment(sameId);
    EXPECT_EQ(emitted, before);
    cubit->selectAdjustment(cubit->state().adjustments[1]);
    EXPECT_EQ(cubit->state().selectedAdjustment->id, "a2");
    cubit->clearSelection();
    EXPECT_FALSE(cubit->state().selectedAdjustment);
    // an equal state is not published again
    const int afterClear = emitted;
    cubit->clearSelection();
    cubit->updateSearchText(QString());
    EXPECT_EQ(emitted, afterClear);
}

TEST_F(HistoryCubitTest, FailedLoadsShowTheMessageAndRetryRecovers) {
    insertAdjustment("a1", storedNowPlus(-60), "damaged", "Completed");
    loadAndWait();
    EXPECT_EQ(cubit->state().status, Status::error);
    EXPECT_TRUE(cubit->state().adjustments.empty());
    ASSERT_TRUE(cubit->state().error);
    EXPECT_TRUE(cubit->state().error->contains(QStringLiteral("Completed")));

    db.exec("UPDATE stock_adjustments SET status = 'completed'");
    loadAndWait();
    EXPECT_EQ(cubit->state().status, Status::loaded);
    EXPECT_FALSE(cubit->state().error);
    EXPECT_EQ(cubit->state().adjustments.size(), 1u);

    // a failed reload keeps the list it had
    db.exec("UPDATE stock_adjustments SET status = 'done'");
    loadAndWait();
    EXPECT_EQ(cubit->state().status, Status::error);
    EXPECT_EQ(cubit->state().adjustments.size(), 1u);
}

TEST_F(HistoryCubitTest, AResultAfterCloseIsDropped) {
    insertAdjustment("a1", storedNowPlus(-60));
    // Held, so the answer cannot come before the close.
    QSemaphore gate;
    QFuture<void> busy = db.service().run([&gate](SQLite::Database&) { gate.acquire(); });
    auto task = cubit->loadAdjustments();
    cubit->close();
    gate.release();
    TestEnv::wait(busy);
    TestEnv::wait(std::move(task));
    EXPECT_EQ(cubit->state().status, Status::loading);
}

TEST(HistoryStateTest, CopyWithKeepsClearsAndReplaces) {
    StockAdjustmentHistoryState state;
    AdjustmentModel a;
    a.id = QStringLiteral("a");
    state = state.copyWith({.selectedAdjustment = std::optional<AdjustmentModel>(a),
                            .selectedReason = AdjustmentReason::lost,
                            .selectedEmployee = QStringLiteral("Sam"),
                            .error = QStringLiteral("boom")});
    // none given keeps the value; the clear flags win over a value beside them
    auto kept = state.copyWith({.selectedReason = std::nullopt});
    EXPECT_EQ(kept.selectedReason, AdjustmentReason::lost);
    EXPECT_EQ(kept.selectedAdjustment, a);
    EXPECT_EQ(kept.error, "boom");
    auto cleared = state.copyWith({.selectedReason = AdjustmentReason::theft,
                                   .clearSelectedReason = true,
                                   .clearSelectedEmployee = true,
                                   .clearError = true});
    EXPECT_FALSE(cleared.selectedReason);
    EXPECT_FALSE(cleared.selectedEmployee);
    EXPECT_FALSE(cleared.error);
    auto unselected = state.copyWith({.selectedAdjustment = std::optional<AdjustmentModel>()});
    EXPECT_FALSE(unselected.selectedAdjustment);
}

}  // namespace

namespace {

// Letters alone, so that a search for digits finds a name only.
std::string adjustmentId(int n) { return "adj-" + std::string(1, char('a' + n)); }

TEST_F(HistoryCubitTest, SearchFindsArabicProductNamesHoweverKeyed) {
    int n = 0;
    for (const auto& c : SearchFoldCases::cases()) {
        ++n;
        const std::string product = "f" + std::to_string(n);
        insertProduct(product, c.name.toStdString(), "F-" + std::string(1, char('a' + n)));
        insertAdjustment(adjustmentId(n), storedNowPlus(-60 * n), "damaged", "completed", "Admin", 0, {{product, 1}});
    }
    loadAndWait();
    n = 0;
    for (const auto& c : SearchFoldCases::cases()) {
        cubit->updateSearchText(c.search);
        EXPECT_EQ(filteredIds(), QStringList{QString::fromStdString(adjustmentId(++n))}) << c.what;
    }
    cubit->updateSearchText(SearchFoldCases::nowhere());
    EXPECT_TRUE(filteredIds().isEmpty());
}

}  // namespace
