// The dates in report cells (not in their CSV files) follow the date format and clock chosen in the settings.
#include "features/reports/presentation/screens/report_value_texts.h"
#include "features/reports/presentation/screens/stock_movement_screen.h"
#include "support/scoped_settings.h"

#include <gtest/gtest.h>

namespace {

TEST(ReportDates, FollowTheSettingsOnScreenOnly) {
    const ScopedSettings settings;
    for (const DateSettingsCase& c : kDateSettingsCases) {
        settings.dates(c.dateFormat, c.timeFormat);
        EXPECT_EQ(reports::StockMovementScreen::_dateTime(dateSettingsEvening()), QString::fromLatin1(c.dateTime))
            << c.dateFormat;
        EXPECT_EQ(reports::ReportTexts::shownDate(dateSettingsEvening()), QString::fromLatin1(c.date)) << c.dateFormat;
        EXPECT_EQ(reports::ReportTexts::shownDateOrDash(std::nullopt), QStringLiteral("-"));
        EXPECT_EQ(reports::ReportTexts::dateTime(dateSettingsEvening()), QStringLiteral("2025-03-04 21:05"));
    }
}

}  // namespace
