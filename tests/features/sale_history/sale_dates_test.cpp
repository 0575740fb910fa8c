// The dates of sales follow the date format and clock chosen in the settings.
#include "features/sale_history/presentation/widgets/sale_view_helpers.h"
#include "support/scoped_settings.h"

#include <gtest/gtest.h>

namespace {

TEST(SaleDates, FollowTheSettings) {
    const ScopedSettings settings;
    for (const DateSettingsCase& c : kDateSettingsCases) {
        settings.dates(c.dateFormat, c.timeFormat);
        EXPECT_EQ(sale_history::formatSaleDate(dateSettingsEvening()), QString::fromLatin1(c.dateTime)) << c.dateFormat;
    }
}

}  // namespace
