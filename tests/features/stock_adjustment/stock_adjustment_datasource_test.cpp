#include "adjustment_fixture.h"

#include "core/format/negative_stock.h"
#include "core/localization/localization.h"
#include "core/state/effective_settings.h"
#include "support/test_env.h"

#include <limits>

using namespace stock_adjustment;

namespace {

void allowNegativeStock(bool allow) {
    EffectiveSettingsValues values;
    values.allowNegativeStock = allow;
    EffectiveSettings::instance().set(values);
}

StockAdjustmentModel adjustmentOf(QList<StockAdjustmentItemModel> items) {
    return StockAdjustmentModel::draft().copyWith(
        {.status = AdjustmentStatus::completed, .reason = AdjustmentReason::damaged, .items = std::move(items)});
}

}  // namespace

TEST_F(AdjustmentFixture, ACompletedAdjustmentWritesHeaderLinesAndStockInOrder) {
    allowNegativeStock(true);  // Y goes below zero
    const QString before = TestEnv::readDebugLog();
    auto adjustment = adjustmentOf({line("x", 5), line("y", -3)});
    const auto result = TestEnv::wait(datasource->insertStockAdjustment(adjustment));
    ASSERT_TRUE(result.isSuccess()) << result.error().message.toStdString();
    EXPECT_TRUE(result.data());
    EXPECT_EQ(result.toString(), QStringLiteral("Success(data: true)"));

    EXPECT_DOUBLE_EQ(stockOf("x"), 15);
    EXPECT_DOUBLE_EQ(stockOf("y"), -1);
    EXPECT_EQ(db.scalar("SELECT cost_price || '/' || (SELECT cost_price FROM products WHERE id = 'y') FROM products "
                        "WHERE id = 'x'"),
              "2.0/4.0");
    EXPECT_EQ(db.count("stock_adjustments"), 1);
    EXPECT_EQ(db.scalar("SELECT reason || '|' || status || '|' || created_by || '|' || total_items || '|' || "
                        "total_quantity || '|' || total_inventory_value_change || '|' || IFNULL(note, 'NULL') FROM "
                        "stock_adjustments WHERE id = '" +
                        adjustment.id.toStdString() + "'"),
              "damaged|completed|Admin|2|8.0|-2.0|NULL");
    EXPECT_EQ(db.scalar("SELECT GROUP_CONCAT(product_id || ':' || current_stock || '>' || new_stock || ':' || "
                        "adjustment_quantity || ':' || inventory_value_change, ' ') FROM (SELECT * FROM "
                        "stock_adjustment_items ORDER BY product_id)"),
              "x:10.0>15.0:5.0:10.0 y:2.0>-1.0:-3.0:-12.0");

    const QString log = TestEnv::readDebugLog().mid(before.size());
    QStringList lines;
    for (const QString& raw : log.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        lines << raw.mid(raw.indexOf(QStringLiteral("] ")) + 2);
    const QStringList expected = {QStringLiteral("insertStockAdjustment: START, itemCount=2"),
                                  QStringLiteral("insertStockAdjustment: txn started, inserting header"),
                                  QStringLiteral("insertStockAdjustment: header inserted, inserting items"),
                                  QStringLiteral("  item x: inserting row"),
                                  QStringLiteral("  item x: updating product stock"),
                                  QStringLiteral("  item x: done"),
                                  QStringLiteral("  item y: inserting row"),
                                  QStringLiteral("  item y: updating product stock"),
                                  QStringLiteral("  item y: done"),
                                  QStringLiteral("insertStockAdjustment: all items inserted, txn closing"),
                                  QStringLiteral("insertStockAdjustment: txn committed, SUCCESS")};
    EXPECT_EQ(lines, expected);
}

TEST_F(AdjustmentFixture, AZeroLineIsStoredAndLeavesTheStock) {
    const auto result = TestEnv::wait(datasource->insertStockAdjustment(adjustmentOf({line("x", 0)})));
    ASSERT_TRUE(result.isSuccess());
    EXPECT_DOUBLE_EQ(stockOf("x"), 10);
    EXPECT_EQ(db.scalar("SELECT adjustment_quantity || ':' || new_stock || ':' || current_stock FROM "
                        "stock_adjustment_items"),
              "0.0:10.0:10.0");
}

// Every refused write leaves the database as it was: no header, no line, no stock change.
TEST_F(AdjustmentFixture, ARefusedWriteChangesNothingAndCarriesTheDatabaseText) {
    const auto first = adjustmentOf({line("x", 4)});
    ASSERT_TRUE(TestEnv::wait(datasource->insertStockAdjustment(first)).isSuccess());

    auto deleted = line("y", 1);
    deleted.productId = QStringLiteral("gone");
    auto negativeCost = line("y", 1);
    negativeCost.costPrice = -1;
    auto notANumber = line("y", 1);
    notANumber.costPrice = std::numeric_limits<double>::quiet_NaN();
    auto infinite = line("y", 1);
    infinite.costPrice = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        StockAdjustmentModel adjustment;
        const char* message;
    };
    const Case cases[] = {
        {"same adjustment again", first, "UNIQUE constraint failed: stock_adjustments.id"},
        {"deleted product in the second of three lines", adjustmentOf({line("x", 1), deleted, line("y", 1)}),
         "FOREIGN KEY constraint failed"},
        {"negative cost price", adjustmentOf({line("x", 1), negativeCost}), "CHECK constraint failed"},
        {"no reason", StockAdjustmentModel::draft().copyWith({.items = QList{line("x", 1)}}),
         "NOT NULL constraint failed: stock_adjustments.reason"},
        {"cost that is no number", adjustmentOf({line("x", 1), notANumber}), "is not a finite number."},
        {"infinite cost", adjustmentOf({infinite}), "is not a finite number."},
        {"quantity at the input limit", adjustmentOf({line("x", 1), line("y", 1'000'000'000)}),
         "An adjustment quantity is out of range."},
        {"the smallest 64-bit quantity", adjustmentOf({line("y", std::numeric_limits<qint64>::min())}),
         "An adjustment quantity is out of range."},
        {"two of the largest 64-bit quantities",
         adjustmentOf({line("x", std::numeric_limits<qint64>::max()), line("y", std::numeric_limits<qint64>::max())}),
         "An adjustment quantity is out of range."},
    };
    for (const auto& c : cases) {
        const QString before = TestEnv::readDebugLog();
        const auto result = TestEnv::wait(datasource->insertStockAdjustment(c.adjustment));
        ASSERT_FALSE(result.isSuccess()) << c.name;
        EXPECT_TRUE(result.error().message.contains(QLatin1String(c.message)))
            << c.name << ": " << result.error().message.toStdString();
        EXPECT_FALSE(result.error().retryable);
        EXPECT_FALSE(result.error().code.has_value());
        EXPECT_TRUE(TestEnv::readDebugLog()
                        .mid(before.size())
                        .contains(QStringLiteral("insertStockAdjustment: EXCEPTION: ") + result.error().message))
            << c.name;
        EXPECT_DOUBLE_EQ(stockOf("x"), 14) << c.name;
        EXPECT_DOUBLE_EQ(stockOf("y"), 2) << c.name;
        EXPECT_EQ(db.count("stock_adjustments"), 1) << c.name;
        EXPECT_EQ(db.count("stock_adjustment_items"), 1) << c.name;
    }
}

TEST_F(AdjustmentFixture, AClosedDatabaseGivesAFailure) {
    const auto adjustment = adjustmentOf({line("x", 1)});
    TestEnv::wait(db.service().close());
    const auto result = TestEnv::wait(datasource->insertStockAdjustment(adjustment));
    EXPECT_FALSE(result.isSuccess());
    EXPECT_FALSE(result.error().message.isEmpty());
    EXPECT_TRUE(result.toString().startsWith(QStringLiteral("Failure(error: ApiErrorModel(")));
}

// Negative stock not allowed (the default): an adjustment that would take a product below
// zero is refused before anything is written, naming the product; allowed, it proceeds.
TEST_F(AdjustmentFixture, AnAdjustmentBelowZeroIsRefusedUnlessNegativeStockIsAllowed) {
    insertProduct("z", "Olive oil", 3, 5, 0);
    const QString before = TestEnv::readDebugLog();
    const auto refused = TestEnv::wait(datasource->insertStockAdjustment(adjustmentOf({line("x", 1), line("z", -5)})));
    ASSERT_TRUE(refused.isFailure());
    EXPECT_EQ(refused.error().message, QStringLiteral("Stock of \"Olive oil\" cannot go below zero."));
    EXPECT_EQ(NegativeStock::userMessage(refused.error()),
              QStringLiteral("Not done: the stock of \"Olive oil\" would fall below zero (in stock: 3). Negative "
                             "stock is not allowed in the inventory settings."));
    Localization::instance().setLocale(QStringLiteral("ar"));
    EXPECT_TRUE(NegativeStock::userMessage(refused.error()).contains(QStringLiteral("«Olive oil»")));
    Localization::instance().setLocale(QStringLiteral("en"));
    EXPECT_DOUBLE_EQ(stockOf("z"), 3);
    EXPECT_DOUBLE_EQ(stockOf("x"), 10);
    EXPECT_EQ(db.count("stock_adjustments"), 0);
    EXPECT_EQ(db.count("stock_adjustment_items"), 0);
    EXPECT_FALSE(TestEnv::readDebugLog().mid(before.size()).contains(QStringLiteral("inserting row")));

    // Down to exactly zero, and a rise of a product already below zero, are no shortage.
    db.exec("UPDATE products SET current_stock = -4 WHERE id = 'y'");
    ASSERT_TRUE(
        TestEnv::wait(datasource->insertStockAdjustment(adjustmentOf({line("z", -3), line("y", 1)}))).isSuccess());
    EXPECT_DOUBLE_EQ(stockOf("z"), 0);
    EXPECT_DOUBLE_EQ(stockOf("y"), -3);

    allowNegativeStock(true);
    ASSERT_TRUE(TestEnv::wait(datasource->insertStockAdjustment(adjustmentOf({line("z", -5)}))).isSuccess());
    EXPECT_DOUBLE_EQ(stockOf("z"), -5);
}
