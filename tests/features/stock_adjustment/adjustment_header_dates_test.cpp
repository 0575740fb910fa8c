// The time in the adjustment's header follow the date format and clock chosen in the settings.
#include "features/stock_adjustment/presentation/widgets/header/adjustment_header.h"
#include "support/scoped_settings.h"

#include <gtest/gtest.h>

namespace {

TEST(AdjustmentHeaderDates, FollowTheSettings) {
    const ScopedSettings settings;
    for (const DateSettingsCase& c : kDateSettingsCases) {
        settings.dates(c.dateFormat, c.timeFormat);
        EXPECT_EQ(AdjustmentInformation::dateText(dateSettingsEvening()), QString::fromLatin1(c.dateTime)) << c.dateFormat;
    }
}

}  // namespace
