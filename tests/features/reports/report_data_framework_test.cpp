#include "features/reports/data/datasources/report_query_helpers.h"
#include "features/reports/data/models/report_date_range.h"
#include "features/reports/data/models/report_filter_state.h"

#include <gtest/gtest.h>

using namespace reports;

namespace {

QDateTime at(int y, int m, int d, int h = 0, int min = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min, s, ms));
}

}  // namespace

TEST(ReportDateRangeTest, FactoriesOnFixedDays) {
    struct Case {
        const char* name;
        ReportDateRange (*factory)(const QDateTime&);
        QDateTime now;
        ReportDateRangePreset preset;
        const char* start;
        const char* end;
    };
    const QDateTime wed = at(2025, 3, 5, 9, 7, 3, 450);
    const Case cases[] = {
        {"today", &ReportDateRange::today, wed, ReportDateRangePreset::today, "2025-03-05 00:00:00",
         "2025-03-05 09:07:03"},
        {"yesterday", &ReportDateRange::yesterday, wed, ReportDateRangePreset::yesterday, "2025-03-04 00:00:00",
         "2025-03-04 23:59:59"},
        {"yesterday on the first", &ReportDateRange::yesterday, at(2025, 3, 1, 8), ReportDateRangePreset::yesterday,
         "2025-02-28 00:00:00", "2025-02-28 23:59:59"},
        {"this week on a Wednesday", &ReportDateRange::thisWeek, wed, ReportDateRangePreset::thisWeek,
         "2025-03-03 00:00:00", "2025-03-05 09:07:03"},
        {"this week on a Monday", &ReportDateRange::thisWeek, at(2025, 3, 3, 10), ReportDateRangePreset::thisWeek,
         "2025-03-03 00:00:00", "2025-03-03 10:00:00"},
        {"this week on a Sunday", &ReportDateRange::thisWeek, at(2025, 3, 9, 23, 30), ReportDateRangePreset::thisWeek,
         "2025-03-03 00:00:00", "2025-03-09 23:30:00"},
        {"last 7 days", &ReportDateRange::last7Days, wed, ReportDateRangePreset::last7Days, "2025-02-27 00:00:00",
         "2025-03-05 09:07:03"},
        {"last 30 days", &ReportDateRange::last30Days, wed, ReportDateRangePreset::last30Days, "2025-02-04 00:00:00",
         "2025-03-05 09:07:03"},
        {"this month", &ReportDateRange::thisMonth, wed, ReportDateRangePreset::thisMonth, "2025-03-01 00:00:00",
         "2025-03-05 09:07:03"},
        {"last month", &ReportDateRange::lastMonth, wed, ReportDateRangePreset::lastMonth, "2025-02-01 00:00:00",
         "2025-02-28 23:59:59"},
        {"last month in January", &ReportDateRange::lastMonth, at(2026, 1, 1, 0, 0, 1),
         ReportDateRangePreset::lastMonth, "2025-12-01 00:00:00", "2025-12-31 23:59:59"},
        {"last month late in January", &ReportDateRange::lastMonth, at(2026, 1, 31, 22),
         ReportDateRangePreset::lastMonth, "2025-12-01 00:00:00", "2025-12-31 23:59:59"},
        {"last month in a leap March", &ReportDateRange::lastMonth, at(2024, 3, 31, 12),
         ReportDateRangePreset::lastMonth, "2024-02-01 00:00:00", "2024-02-29 23:59:59"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReportDateRange range = c.factory(c.now);
        EXPECT_EQ(range.preset, c.preset);
        EXPECT_EQ(range.startIso(), QString::fromLatin1(c.start));
        EXPECT_EQ(range.endIso(), QString::fromLatin1(c.end));
    }
}

TEST(ReportDateRangeTest, LocalTextPadsEveryPartAndDropsFractions) {
    EXPECT_EQ(ReportDateRange::sqliteLocal(at(25, 3, 5, 9, 7, 3, 999)), QStringLiteral("0025-03-05 09:07:03"));
}

TEST(ReportFilterStateTest, InitialFiltersAndValueEquality) {
    const QDateTime now = at(2025, 3, 5, 9);
    const ReportFilterState initial = ReportFilterState::initial(now);
    EXPECT_EQ(initial.dateRange, ReportDateRange::last7Days(now));
    EXPECT_TRUE(initial.searchQuery.isEmpty());
    ASSERT_EQ(initial.extra.size(), 1);
    EXPECT_EQ(initial.extraValue(QStringLiteral("saleStatus")), QStringLiteral("completed"));

    // Built apart, extra entries in another order: equal, same hash.
    const ReportFilterState a = initial.withExtra(QStringLiteral("supplierId"), QStringLiteral("s1"))
                                    .copyWith(std::nullopt, QStringLiteral("x"));
    ReportFilterState b{ReportDateRange::last7Days(at(2025, 3, 5, 9)),
                        QStringLiteral("x"),
                        {{QStringLiteral("supplierId"), QStringLiteral("s1")},
                         {QStringLiteral("saleStatus"), QStringLiteral("completed")}}};
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));

    EXPECT_FALSE(a == b.withExtra(QStringLiteral("supplierId"), QStringLiteral("s2")));
    EXPECT_FALSE(a == b.copyWith(std::nullopt, QStringLiteral("y")));
    EXPECT_FALSE(a == b.copyWith(ReportDateRange::today(at(2025, 3, 5, 9))));
}

TEST(ReportFilterStateTest, WithExtraAddsReplacesAndRemovesWithoutTouchingTheOriginal) {
    const ReportFilterState base = ReportFilterState::initial(at(2025, 3, 5));
    const ReportFilterState added = base.withExtra(QStringLiteral("categoryId"), QStringLiteral("7"));
    const ReportFilterState replaced = added.withExtra(QStringLiteral("categoryId"), QStringLiteral("8"));
    const ReportFilterState removed = replaced.withExtra(QStringLiteral("categoryId"), std::nullopt);

    EXPECT_EQ(base.extra.size(), 1);
    EXPECT_EQ(added.extraValue(QStringLiteral("categoryId")), QStringLiteral("7"));
    EXPECT_EQ(replaced.extraValue(QStringLiteral("categoryId")), QStringLiteral("8"));
    EXPECT_EQ(replaced.extra.size(), 2);
    EXPECT_FALSE(removed.extraValue(QStringLiteral("categoryId")).has_value());
    EXPECT_EQ(removed, base);
}

TEST(ReportQueryHelpersTest, FragmentsAndTheirArguments) {
    using namespace ReportQueryHelpers;
    EXPECT_FALSE(likeWhere(QStringLiteral("s.id"), QStringLiteral("   ")).has_value());
    const auto like = likeWhere(QStringLiteral("s.id"), QStringLiteral("  a%b_ "));
    ASSERT_TRUE(like);
    EXPECT_EQ(like->sql, QStringLiteral("LOWER(s.id) LIKE LOWER(?) ESCAPE '\\'"));
    EXPECT_EQ(like->args, QVariantList{QStringLiteral("%a\\%b\\_%")});

    const auto search = productSearchWhere(QStringLiteral("p.name"), QStringLiteral("p.sku"), QStringLiteral("ab"));
    ASSERT_TRUE(search);
    EXPECT_EQ(search->sql,
              QStringLiteral("(LOWER(p.name) LIKE LOWER(?) ESCAPE '\\' OR LOWER(p.sku) LIKE LOWER(?) ESCAPE '\\')"));
    EXPECT_EQ(search->args.size(), 2);

    EXPECT_FALSE(equalsWhere(QStringLiteral("s.status"), std::nullopt));
    EXPECT_FALSE(equalsWhere(QStringLiteral("s.status"), QStringLiteral("  ")));
    const auto equals = equalsWhere(QStringLiteral("sup.id"), QStringLiteral(" s1 "));
    ASSERT_TRUE(equals);
    EXPECT_EQ(equals->args, QVariantList{QStringLiteral(" s1 ")});

    const SqlFragment none = combine({std::nullopt, std::nullopt});
    EXPECT_TRUE(none.sql.isEmpty());
    EXPECT_TRUE(none.args.isEmpty());

    const SqlFragment both = combine({dateRangeWhere(QStringLiteral("d"), QStringLiteral("A"), QStringLiteral("B")),
                                      std::nullopt, likeWhere(QStringLiteral("n"), QStringLiteral("q"))});
    EXPECT_EQ(both.sql, QStringLiteral("WHERE d BETWEEN ? AND ? AND LOWER(n) LIKE LOWER(?) ESCAPE '\\'"));
    EXPECT_EQ(both.args, (QVariantList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("%q%")}));
}

TEST(ReportQueryHelpersTest, WholeDaysLieStrictlyBetweenTheFirstAndTheLastDay) {
    struct Case {
        const char* start;
        const char* end;
        const char* first;  // empty: none
        const char* last;
    };
    const Case cases[] = {
        {"2025-03-01 09:00:00", "2025-03-05 11:00:00", "2025-03-02", "2025-03-05"},
        {"2025-01-31 00:00:00", "2025-02-02 00:00:00", "2025-02-01", "2025-02-02"},  // across a month
        {"2024-12-31 23:59:59", "2025-01-02 08:00:00", "2025-01-01", "2025-01-02"},  // across a year
        {"2024-02-28 10:00:00", "2024-03-01 10:00:00", "2024-02-29", "2024-03-01"},  // a leap day
        {"2025-03-01 12:00:00", "2025-03-02 12:00:00", "", ""},                      // adjacent days
        {"2025-03-03 00:00:00", "2025-03-03 23:59:59", "", ""},                      // one day
        {"2025-03-05 00:00:00", "2025-03-01 00:00:00", "", ""},                      // reversed
        {"no time", "2025-03-01 00:00:00", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " to " + c.end);
        const auto days = ReportQueryHelpers::wholeDays(QString::fromLatin1(c.start), QString::fromLatin1(c.end));
        if (!*c.first) {
            EXPECT_FALSE(days.has_value());
            continue;
        }
        ASSERT_TRUE(days.has_value());
        EXPECT_EQ(days->first, QString::fromLatin1(c.first));
        EXPECT_EQ(days->end, QString::fromLatin1(c.last));
    }
}
