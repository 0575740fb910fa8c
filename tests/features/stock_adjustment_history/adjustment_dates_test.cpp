// The times of adjustments in the history follow the date format and clock chosen in the settings.
#include "features/stock_adjustment_history/presentation/widgets/history_format.h"
#include "support/scoped_settings.h"

#include <gtest/gtest.h>

namespace {

TEST(AdjustmentHistoryDates, FollowTheSettings) {
    const ScopedSettings settings;
    for (const DateSettingsCase& c : kDateSettingsCases) {
        settings.dates(c.dateFormat, c.timeFormat);
        EXPECT_EQ(stock_adjustment_history::formatAdjustmentTime(dateSettingsEvening()),
                  QString::fromLatin1(c.dateTime))
            << c.dateFormat;
    }
}

}  // namespace
