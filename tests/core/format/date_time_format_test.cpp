#include "core/format/date_time_format.h"
#include "core/localization/localization.h"
#include "core/state/effective_settings.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

class DateTimeFormatTest : public ::testing::Test {
protected:
    void TearDown() override {
        Localization::instance().setLocale(QStringLiteral("en"));
        EffectiveSettings::instance().set({});
    }
    static void use(const char* dateFormat, const char* timeFormat, const QString& zone = QString()) {
        EffectiveSettingsValues values;
        values.dateFormat = QString::fromLatin1(dateFormat);
        values.timeFormat = QString::fromLatin1(timeFormat);
        values.timeZone = zone;
        EffectiveSettings::instance().set(values);
    }
};

TEST_F(DateTimeFormatTest, DatesAndTimesFollowTheSettings) {
    const QDate day(2025, 3, 4);
    const QTime evening(21, 5);
    const struct {
        const char* dateFormat;
        const char* timeFormat;
        const char* date;
        const char* time;
    } cases[] = {
        {"DD/MM/YYYY", "24-hour", "04/03/2025", "21:05"},
        {"MM/DD/YYYY", "12-hour", "03/04/2025", "9:05 PM"},
        {"YYYY-MM-DD", "24-hour", "2025-03-04", "21:05"},
    };
    for (const auto& c : cases) {
        use(c.dateFormat, c.timeFormat);
        EXPECT_EQ(DateTimeFormat::date(day), QString::fromLatin1(c.date)) << c.dateFormat;
        EXPECT_EQ(DateTimeFormat::time(evening), QString::fromLatin1(c.time)) << c.timeFormat;
        EXPECT_EQ(DateTimeFormat::dateTime(QDateTime(day, evening)),
                  QString::fromLatin1(c.date) + QLatin1Char(' ') + QString::fromLatin1(c.time));
    }
    Localization::instance().setLocale(QStringLiteral("ar"));
    use("DD/MM/YYYY", "24-hour");
    EXPECT_EQ(DateTimeFormat::date(day), QStringLiteral("04/03/2025"));
}

// A chosen zone is the process's local time: "today" and every written time follow it.
TEST_F(DateTimeFormatTest, AChosenZoneIsTheLocalTimeAndNoneIsTheComputersOwn) {
    const qint64 own = QDateTime::currentDateTime().offsetFromUtc();
    use("DD/MM/YYYY", "24-hour", QStringLiteral("Asia/Tokyo"));
    EXPECT_EQ(QDateTime::currentDateTime().offsetFromUtc(), 9 * 3600);
    use("DD/MM/YYYY", "24-hour", QStringLiteral("UTC"));
    EXPECT_EQ(QDateTime::currentDateTime().offsetFromUtc(), 0);
    use("DD/MM/YYYY", "24-hour", QStringLiteral("Not/AZone"));  // unknown: left as it was
    EXPECT_EQ(QDateTime::currentDateTime().offsetFromUtc(), 0);
    use("DD/MM/YYYY", "24-hour");
    EXPECT_EQ(QDateTime::currentDateTime().offsetFromUtc(), own);
}

}  // namespace
