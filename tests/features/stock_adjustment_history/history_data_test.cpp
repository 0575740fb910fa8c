#include "history_fixture.h"

#include "core/localization/localization.h"
#include "features/stock_adjustment_history/data/models/date_range_filter.h"
#include "features/stock_adjustment_history/presentation/widgets/history_format.h"

#include <QDateTime>
#include <QRegularExpression>

#include "support/test_env.h"
#include <algorithm>

using namespace stock_adjustment_history;

namespace {

class HistoryDatasourceTest : public HistoryFixture {
protected:
    void SetUp() override {
        insertProduct("p1", "Orange juice", "SKU-1");
        insertProduct("p2", "Green tea", "SKU-2");
    }
};

TEST_F(HistoryDatasourceTest, EmptyTableLoadsAnEmptyList) {
    const auto result = load();
    ASSERT_TRUE(result.isSuccess());
    EXPECT_TRUE(result.data().empty());
}

TEST_F(HistoryDatasourceTest, ReadsHeadersNewestFirstWithTheirLines) {
    insertAdjustment("a-old", "2026-01-02 09:30:00", "inventoryCount", "draft", "Mona", -12.5, {{"p1", 2.7, 10}});
    insertAdjustment("a-new", "2026-01-03T10:15:00.250", "other", "cancelled", "Sam", 4,
                     {{"p2", -2.7, 8}, {"p1", 1, 0}});
    insertAdjustment("a-empty", "2026-01-01 08:00:00");

    const auto result = load();
    ASSERT_TRUE(result.isSuccess()) << result.error().message.toStdString();
    const AdjustmentList& list = result.data();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].id, "a-new");
    EXPECT_EQ(list[1].id, "a-old");
    EXPECT_EQ(list[2].id, "a-empty");

    const AdjustmentModel& old = list[1];
    EXPECT_EQ(old.reason, AdjustmentReason::inventoryCount);
    EXPECT_EQ(old.status, AdjustmentStatus::draft);
    EXPECT_EQ(old.createdBy, "Mona");
    EXPECT_DOUBLE_EQ(old.totalInventoryValueChange, -12.5);
    EXPECT_EQ(old.createdAt, QDateTime(QDate(2026, 1, 2), QTime(9, 30)));
    ASSERT_EQ(old.products.size(), 1u);
    // quantities are truncated toward zero
    EXPECT_EQ(old.products[0], (ProductAdjustmentModel{"Orange juice", "SKU-1", 2, 10}));
    EXPECT_EQ(list[0].products[0], (ProductAdjustmentModel{"Green tea", "SKU-2", -2, 8}));
    EXPECT_EQ(list[0].createdAt, QDateTime(QDate(2026, 1, 3), QTime(10, 15, 0, 250)));

    EXPECT_TRUE(list[2].products.empty());
    EXPECT_EQ(list[2].productCount(), 0);
    EXPECT_EQ(list[2].qtyChange(), 0);
}

TEST_F(HistoryDatasourceTest, EveryStoredReasonAndStatusNameReadsBack) {
    int n = 0;
    for (AdjustmentReason reason : allAdjustmentReasons)
        for (AdjustmentStatus status : allAdjustmentStatuses)
            insertAdjustment("a" + std::to_string(++n), "2026-01-01 08:00:00", name(reason).toStdString(),
                             name(status).toStdString());
    const auto result = load();
    ASSERT_TRUE(result.isSuccess()) << result.error().message.toStdString();
    ASSERT_EQ(result.data().size(), 27u);
    // equal created_at texts come in whatever order the database gives: match by id
    n = 0;
    for (AdjustmentReason reason : allAdjustmentReasons)
        for (AdjustmentStatus status : allAdjustmentStatuses) {
            const QString id = QStringLiteral("a%1").arg(++n);
            const auto it = std::find_if(result.data().begin(), result.data().end(),
                                         [&](const AdjustmentModel& a) { return a.id == id; });
            ASSERT_NE(it, result.data().end()) << id.toStdString();
            EXPECT_EQ(it->reason, reason);
            EXPECT_EQ(it->status, status);
        }
}

// A reason stored by another program or build reads as its text; only exact value names
// are the known reasons.
TEST_F(HistoryDatasourceTest, AReasonThatIsNoValueNameReadsAsItsStoredText) {
    const char* stored[] = {"Expired", "Found in storage", "InventoryCount", "inventory_count", "", "expired"};
    int n = 0;
    for (const char* reason : stored) {
        ++n;
        insertAdjustment("a" + std::to_string(n), "2026-01-0" + std::to_string(n) + " 08:00:00", reason, "completed",
                         "Admin", 0, {{"p1", 1}});
    }
    const auto result = load();
    ASSERT_TRUE(result.isSuccess()) << result.error().message.toStdString();
    ASSERT_EQ(result.data().size(), 6u);
    for (int i = 0; i < 6; ++i) {
        const AdjustmentModel& a = result.data()[std::size_t(5 - i)];  // newest first
        const QString text = QString::fromLatin1(stored[i]);
        SCOPED_TRACE(stored[i]);
        EXPECT_EQ(a.id, QStringLiteral("a%1").arg(i + 1));
        EXPECT_EQ(reasonName(a), text);
        if (text == QLatin1String("expired")) {
            EXPECT_EQ(a.reason, AdjustmentReason::expired);
            EXPECT_EQ(reasonLabel(a), label(AdjustmentReason::expired));
            EXPECT_TRUE(a.unknownReason.isEmpty());
        } else {
            EXPECT_EQ(a.reason, std::nullopt);
            EXPECT_EQ(reasonLabel(a), text);
        }
        EXPECT_EQ(a.products.size(), 1u);
    }
}

TEST_F(HistoryDatasourceTest, AnItemWhoseProductIsGoneIsDropped) {
    insertAdjustment("a1", "2026-01-01 08:00:00", "damaged", "completed", "Admin", 0, {{"p1", -1}});
    db.exec(
        "PRAGMA foreign_keys = OFF;"
        "INSERT INTO stock_adjustment_items (id, stock_adjustment_id, product_id, current_stock, adjustment_quantity,"
        " new_stock, cost_price, inventory_value_change) VALUES ('orphan', 'a1', 'gone', 5, 3, 8, 1, 0);"
        "PRAGMA foreign_keys = ON");
    const auto result = load();
    ASSERT_TRUE(result.isSuccess()) << result.error().message.toStdString();
    ASSERT_EQ(result.data().size(), 1u);
    ASSERT_EQ(result.data()[0].products.size(), 1u);
    EXPECT_EQ(result.data()[0].products[0].name, "Orange juice");
}

// Bad stored data fails the whole load with a message, and nothing partial comes back.
struct BadRow {
    const char* label;
    const char* fixSql;  // run after a good adjustment and a second one are stored
    const char* messagePart;
};
// Names each case in the test list by its label rather than by its bytes.
void PrintTo(const BadRow& row, std::ostream* os) { *os << row.label; }

class HistoryBadDataTest : public HistoryDatasourceTest, public ::testing::WithParamInterface<BadRow> {};

TEST_P(HistoryBadDataTest, FailsTheWholeLoad) {
    insertAdjustment("good", "2026-01-05 08:00:00", "damaged", "completed", "Admin", 0, {{"p1", 1}});
    insertAdjustment("bad", "2026-01-04 08:00:00", "theft", "completed", "Admin", 0, {{"p2", -1}});
    db.exec(GetParam().fixSql);
    const auto result = load();
    ASSERT_FALSE(result.isSuccess()) << GetParam().label;
    EXPECT_TRUE(result.error().message.contains(QString::fromLatin1(GetParam().messagePart)))
        << result.error().message.toStdString();
    EXPECT_FALSE(result.error().retryable);
}

INSTANTIATE_TEST_SUITE_P(
    StoredValues, HistoryBadDataTest,
    ::testing::Values(BadRow{"status in capitals", "UPDATE stock_adjustments SET status = 'Draft' WHERE id = 'bad'",
                             "Draft"},
                      BadRow{"unreadable time",
                             "UPDATE stock_adjustments SET created_at = 'yesterday' WHERE id = 'bad'", "created_at"},
                      BadRow{"product without SKU", "UPDATE products SET sku = NULL WHERE id = 'p2'", "SKU"},
                      BadRow{"value change as text",
                             "UPDATE stock_adjustments SET total_inventory_value_change = 'much' WHERE id = 'bad'",
                             "total_inventory_value_change"}));

TEST_F(HistoryDatasourceTest, AClosedDatabaseAnswersAFailure) {
    TestEnv::wait(db.service().close());
    const auto result = load();
    ASSERT_FALSE(result.isSuccess());
    EXPECT_FALSE(result.error().message.isEmpty());
}

TEST(HistoryModels, SummaryOfMixedLines) {
    const std::vector<ProductAdjustmentModel> lines{
        {"A", "a", 5, 1}, {"B", "b", -3, 9}, {"C", "c", 0, 4}, {"D", "d", -2, 2}};
    EXPECT_EQ(AdjustmentSummaryModel::fromProducts(lines, -7.5), (AdjustmentSummaryModel{4, 5, 5, -7.5}));
    AdjustmentModel adjustment;
    adjustment.products = lines;
    adjustment.totalInventoryValueChange = 3;
    EXPECT_EQ(adjustment.qtyChange(), 0);
    EXPECT_EQ(adjustment.productCount(), 4);
    EXPECT_EQ(adjustment.summary(), (AdjustmentSummaryModel{4, 5, 5, 3}));
}

TEST(HistoryModels, StockStatusAfterTheAdjustment) {
    struct Case {
        qint64 stock, quantity;
        ProductStockStatus expected;
    };
    for (const Case& c : {Case{10, 5, ProductStockStatus::low}, Case{10, 6, ProductStockStatus::healthy},
                          Case{10, -10, ProductStockStatus::outOfStock}, Case{0, -2, ProductStockStatus::outOfStock},
                          Case{0, 1, ProductStockStatus::low}}) {
        EXPECT_EQ((ProductAdjustmentModel{"n", "s", c.quantity, c.stock}.stockStatus()), c.expected)
            << c.stock << " + " << c.quantity;
    }
}

TEST(HistoryModels, DateRangesAtTenInTheMorning) {
    const QDateTime now(QDate(2026, 12, 14), QTime(10, 0));
    struct Case {
        DateRangeFilter range;
        QDateTime createdAt;
        bool included;
    };
    const Case cases[] = {
        {DateRangeFilter::last7Days, now.addDays(-7).addSecs(-23 * 3600), true},
        {DateRangeFilter::last7Days, now.addDays(-8), false},
        {DateRangeFilter::last7Days, now.addDays(2), true},
        {DateRangeFilter::last30Days, now.addDays(-30).addSecs(-23 * 3600), true},
        {DateRangeFilter::last30Days, now.addDays(-31), false},
        {DateRangeFilter::today, QDateTime(QDate(2026, 12, 14), QTime(0, 1)), true},
        {DateRangeFilter::today, QDateTime(QDate(2026, 12, 13), QTime(23, 59)), false},
        {DateRangeFilter::allTime, QDateTime(QDate(1999, 1, 1), QTime(0, 0)), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(includes(c.range, c.createdAt, now), c.included)
            << label(c.range).toStdString() << " " << c.createdAt.toString(Qt::ISODate).toStdString();
}

QStringList allLabels() {
    QStringList labels;
    for (DateRangeFilter r : allDateRangeFilters) labels << label(r);
    for (AdjustmentReason r : allAdjustmentReasons) labels << label(r);
    for (AdjustmentStatus s : allAdjustmentStatuses) labels << label(s);
    for (ProductStockStatus s : {ProductStockStatus::healthy, ProductStockStatus::low, ProductStockStatus::outOfStock})
        labels << stockStatusLabel(s);
    return labels;
}

// The filters' and the table's labels: the English texts as they stand, no Latin letter in Arabic.
TEST(HistoryModels, LabelsFollowTheLanguage) {
    Localization::instance().setLocale(QStringLiteral("en"));
    EXPECT_EQ(label(DateRangeFilter::last30Days), "Last 30 Days");
    EXPECT_EQ(label(AdjustmentReason::inventoryCount), "Inventory Count");
    EXPECT_EQ(label(AdjustmentStatus::cancelled), "Cancelled");
    const QStringList english = allLabels();
    Localization::instance().setLocale(QStringLiteral("ar"));
    const QStringList arabic = allLabels();
    Localization::instance().setLocale(QStringLiteral("en"));
    ASSERT_EQ(arabic.size(), english.size());
    const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    for (qsizetype i = 0; i < english.size(); ++i) {
        EXPECT_FALSE(english[i].isEmpty());
        EXPECT_FALSE(arabic[i].isEmpty() || arabic[i].contains(latin))
            << english[i].toStdString() << " -> " << arabic[i].toStdString();
    }
}

// Unit counts take the plural form of their size, whatever their sign.
TEST(HistoryModels, UnitCountsInBothLanguages) {
    struct Case {
        const char* locale;
        qint64 quantity;
        QString expected;
    };
    const Case cases[] = {
        {"en", 1, "+1 unit"}, {"en", -1, "-1 unit"},        {"en", 0, "+0 units"},   {"en", 12, "+12 units"},
        {"ar", 1, "+1 وحدة"}, {"ar", -3, "\u200e-3 وحدات"}, {"ar", 10, "+10 وحدات"}, {"ar", 11, "+11 وحدةً"},
    };
    for (const Case& c : cases) {
        Localization::instance().setLocale(QString::fromLatin1(c.locale));
        EXPECT_EQ(formatQuantityChange(c.quantity), c.expected) << c.locale << " " << c.quantity;
    }
    Localization::instance().setLocale(QStringLiteral("en"));
}

}  // namespace
