// The dates on a supplier's details follow the date format and clock chosen in the settings.
#include "features/suppliers/presentation/widgets/supplier_detail_content.h"
#include "support/scoped_settings.h"

#include <gtest/gtest.h>

namespace {

TEST(SupplierDates, FollowTheSettings) {
    const ScopedSettings settings;
    for (const DateSettingsCase& c : kDateSettingsCases) {
        settings.dates(c.dateFormat, c.timeFormat);
        EXPECT_EQ(SupplierDetailContent::formatDate(dateSettingsEvening()), QString::fromLatin1(c.date))
            << c.dateFormat;
    }
}

}  // namespace
