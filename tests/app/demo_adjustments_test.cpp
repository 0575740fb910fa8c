#include "demo_data.h"

#include "features/stock_adjustment_history/data/datasources/stock_adjustment_history_datasource.h"
#include "support/test_database.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <set>

using namespace stock_adjustment_history;

// The demo shop's adjustments read back in the history as the editor's own do: every
// stored reason is one the application knows.
TEST(DemoAdjustments, ReadBackInTheHistoryWithKnownReasons) {
    TestDatabase db;
    DemoDataOptions options;
    options.productCount = 40;
    options.history = true;
    options.saleLines = 0;
    options.adjustments = 60;
    const DemoDataSummary summary = TestEnv::wait(seedDemoData(db.service(), options));
    ASSERT_EQ(summary.adjustments, 60);

    StockAdjustmentHistoryDatasource history(db.shared());
    const auto result = TestEnv::wait(history.getAdjustments());
    ASSERT_TRUE(result.isSuccess()) << result.error().message.toStdString();
    ASSERT_EQ(result.data().size(), 60u);
    std::set<QString> reasons;
    for (const AdjustmentModel& adjustment : result.data()) {
        EXPECT_TRUE(adjustment.reason.has_value()) << adjustment.unknownReason.toStdString();
        reasons.insert(reasonName(adjustment));
    }
    EXPECT_GE(reasons.size(), 3u);
}
