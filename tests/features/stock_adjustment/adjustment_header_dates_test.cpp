// The time in the adjustment's header follow the date format and clock chosen in the settings.
#include "core/localization/localization.h"
#include "features/stock_adjustment/presentation/sections/adjustment_header.h"
#include "support/scoped_settings.h"

#include <gtest/gtest.h>

namespace {

TEST(AdjustmentHeaderDates, FollowTheSettings) {
    const ScopedSettings settings;
    for (const DateSettingsCase& c : kDateSettingsCases) {
        settings.dates(c.dateFormat, c.timeFormat);
        EXPECT_EQ(AdjustmentInformation::dateText(dateSettingsEvening()), QString::fromLatin1(c.dateTime))
            << c.dateFormat;
    }
}

TEST(AdjustmentHeader, StatusAndDefaultAuthorSpeakTheDisplayLanguage) {
    StockAdjustmentModel adjustment;
    adjustment.id = QStringLiteral("ADJ-1");
    adjustment.createdAt = dateSettingsEvening();
    const struct {
        const char* locale;
        AdjustmentStatus status;
        QString statusText;
        QString author;
    } cases[] = {
        {"en", AdjustmentStatus::draft, "Draft", "Shop owner"},
        {"ar", AdjustmentStatus::draft, QString::fromUtf8("مسودة"), QString::fromUtf8("صاحب المتجر")},
        {"ar", AdjustmentStatus::completed, QString::fromUtf8("مكتملة"), QString::fromUtf8("صاحب المتجر")},
        {"ar", AdjustmentStatus::cancelled, QString::fromUtf8("ملغاة"), QString::fromUtf8("صاحب المتجر")},
    };
    for (const auto& c : cases) {
        Localization::instance().setLocale(QString::fromLatin1(c.locale));
        adjustment.status = c.status;
        AdjustmentInformation information;
        information.setAdjustment(adjustment);
        EXPECT_EQ(information.statusText(), c.statusText) << c.locale;
        EXPECT_EQ(information.authorField()->value(), c.author) << c.locale;
    }
    Localization::instance().setLocale(QStringLiteral("en"));
}

}  // namespace
