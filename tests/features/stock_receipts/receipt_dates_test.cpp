// The dates of stock receipts follow the date format and clock chosen in the settings.
#include "features/stock_receipts/presentation/sections/stock_entry_detail_content.h"
#include "support/scoped_settings.h"

#include <gtest/gtest.h>

namespace {

TEST(StockReceiptDates, FollowTheSettings) {
    const ScopedSettings settings;
    for (const DateSettingsCase& c : kDateSettingsCases) {
        settings.dates(c.dateFormat, c.timeFormat);
        EXPECT_EQ(StockEntryDetailContent::formatDate(dateSettingsEvening(), true), QString::fromLatin1(c.dateTime))
            << c.dateFormat;
        EXPECT_EQ(StockEntryDetailContent::formatDate(dateSettingsEvening(), false), QString::fromLatin1(c.date))
            << c.dateFormat;
    }
}

}  // namespace
