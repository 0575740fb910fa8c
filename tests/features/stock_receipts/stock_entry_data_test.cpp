#include "receipts_fixture.h"

#include "core/format/negative_stock.h"
#include "core/state/effective_settings.h"

#include <limits>

#include "support/test_env.h"

#include <QRegularExpression>

namespace {

using ReceiptWrites = ReceiptsFixture;

TEST_F(ReceiptWrites, RecordingRaisesStockAndOverwritesCost) {
    const auto saved =
        TestEnv::wait(datasource->insertEntry(receipt("r1", "s1", {line("l1", "P", 5, 2.0), line("l2", "P", 3, 2.5)})));
    ASSERT_TRUE(saved.isSuccess()) << saved.error().message.toStdString();
    EXPECT_DOUBLE_EQ(stock("P"), 8);
    EXPECT_DOUBLE_EQ(cost("P"), 2.5);  // the later line wins
    EXPECT_EQ(db.scalar("SELECT total_items || '|' || total_quantity || '|' || total_cost FROM stock_entries"),
              "2|8.0|17.5");
    EXPECT_EQ(db.scalar("SELECT receipt_date FROM stock_entries"), "2025-03-05 09:07:03");
    EXPECT_EQ(
        db.scalar("SELECT group_concat(total, ',') FROM (SELECT total FROM stock_entry_items ORDER BY total DESC)"),
        "10.0,7.5");
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$)"))
                    .match(QString::fromStdString(db.scalar("SELECT updated_at FROM products WHERE id = 'P'")))
                    .hasMatch());
}

TEST_F(ReceiptWrites, ChangingTakesTheOldQuantitiesBackOut) {
    ASSERT_TRUE(TestEnv::wait(datasource->insertEntry(receipt("r1", "s1", {line("l1", "P", 10, 2.0)}))).isSuccess());
    db.exec("UPDATE stock_entries SET created_at = '2025-03-05 09:00:00'");
    ASSERT_DOUBLE_EQ(stock("P"), 10);
    const auto changed = TestEnv::wait(datasource->updateEntry(receipt("r1", "s2", {line("l9", "P", 4, 3.0)})));
    ASSERT_TRUE(changed.isSuccess()) << changed.error().message.toStdString();
    EXPECT_DOUBLE_EQ(stock("P"), 4);
    EXPECT_DOUBLE_EQ(cost("P"), 3.0);
    EXPECT_EQ(db.scalar("SELECT receipt_date FROM stock_entries"), "2025-03-05 09:07:03.250");
    EXPECT_EQ(db.scalar("SELECT created_at || '|' || received_by || '|' || supplier_id || '|' || total_cost "
                        "FROM stock_entries"),
              "2025-03-05 09:00:00|Admin|s2|12.0");
    EXPECT_EQ(db.count("stock_entry_items"), 1);

    // deleting after the goods were sold would leave stock below zero: refused, naming the
    // product, with nothing written, unless the settings allow negative stock
    db.exec("UPDATE products SET current_stock = 1 WHERE id = 'P'");
    const auto refused = TestEnv::wait(datasource->deleteEntry(QStringLiteral("r1")));
    ASSERT_TRUE(refused.isFailure());
    EXPECT_TRUE(refused.error().message.contains(QStringLiteral("\"Pears\""))) << refused.error().message.toStdString();
    EXPECT_EQ(NegativeStock::userMessage(refused.error()),
              QStringLiteral("Not done: the stock of \"Pears\" would fall below zero (in stock: 1). Negative stock "
                             "is not allowed in the inventory settings."));
    EXPECT_DOUBLE_EQ(stock("P"), 1);
    EXPECT_EQ(db.count("stock_entries"), 1);
    EXPECT_EQ(db.count("stock_entry_items"), 1);
    EffectiveSettingsValues allowing;
    allowing.allowNegativeStock = true;
    EffectiveSettings::instance().set(allowing);
    // cost prices stay
    ASSERT_TRUE(TestEnv::wait(datasource->deleteEntry(QStringLiteral("r1"))).isSuccess());
    EXPECT_DOUBLE_EQ(stock("P"), -3);
    EXPECT_DOUBLE_EQ(cost("P"), 3.0);
    EXPECT_EQ(db.count("stock_entries"), 0);
    EXPECT_EQ(db.count("stock_entry_items"), 0);
    // unknown ids move nothing and are no error
    EXPECT_TRUE(TestEnv::wait(datasource->deleteEntry(QStringLiteral("nope"))).isSuccess());
}

// A receipt's total is the sum of its lines, each cost × quantity rounded to the money's
// decimals (two here), as a sale's lines are: no float's tail is stored.
TEST_F(ReceiptWrites, AReceiptsTotalAddsItsLinesAtTheMoneysDecimals) {
    const struct {
        const char* name;
        QList<StockEntryLineModel> lines;
        const char* stored;
    } cases[] = {
        {"tenths that do not add up as floats", {line("l1", "Q", 3, 0.1), line("l2", "P", 7, 0.07)}, "0.79"},
        {"a line rounded up", {line("l3", "Q", 3, 0.3333)}, "1.0"},
        {"each line rounded on its own", {line("l4", "Q", 1, 0.005), line("l5", "P", 1, 0.005)}, "0.02"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString id = QStringLiteral("r%1").arg(++n);
        ASSERT_TRUE(TestEnv::wait(datasource->insertEntry(receipt(id, "s1", c.lines))).isSuccess()) << c.name;
        EXPECT_EQ(db.scalar("SELECT total_cost FROM stock_entries WHERE id = '" + id.toStdString() + "'"), c.stored)
            << c.name;
    }
}

TEST_F(ReceiptWrites, ARefusedReceiptLeavesNoTrace) {
    const struct {
        const char* name;
        StockEntryModel receipt;
        const char* message;
    } cases[] = {
        {"quantity 0", receipt("r", "s1", {line("l1", "Q", 5, 1.0), line("l2", "P", 0, 1.0)}), "CHECK"},
        {"unknown supplier", receipt("r", "s404", {line("l1", "Q", 5, 1.0)}), "FOREIGN KEY"},
        {"line without a product", receipt("r", "s1", {line("l1", "Q", 5, 1.0), line("l2", "", 2, 1.0)}), "no product"},
        {"unknown product", receipt("r", "s1", {line("l1", "Q", 5, 1.0), line("l2", "X", 2, 1.0)}), "FOREIGN KEY"},
        {"no supplier", receipt("r", "", {line("l1", "Q", 5, 1.0)}), "NOT NULL"},
        {"cost that is no number",
         receipt("r", "s1", {line("l1", "Q", 5, 1.0), line("l2", "P", 1, std::numeric_limits<double>::quiet_NaN())}),
         "cost_price is not a finite number."},
        {"infinite cost", receipt("r", "s1", {line("l1", "Q", 5, std::numeric_limits<double>::infinity())}),
         "cost_price is not a finite number."},
        {"costs too large to add up", receipt("r", "s1", {line("l1", "Q", 5, 1e308), line("l2", "P", 5, 1e308)}),
         "total_cost is not a finite number."},
    };
    for (const auto& c : cases) {
        StockEntryModel r = c.receipt;
        if (QString::fromLatin1(c.name) == QLatin1String("no supplier")) r.supplier = SupplierRef{};
        const auto result = TestEnv::wait(datasource->insertEntry(r));
        ASSERT_FALSE(result.isSuccess()) << c.name;
        EXPECT_TRUE(result.error().message.contains(QString::fromLatin1(c.message)))
            << c.name << ": " << result.error().message.toStdString();
        EXPECT_EQ(db.count("stock_entries"), 0) << c.name;
        EXPECT_EQ(db.count("stock_entry_items"), 0) << c.name;
        EXPECT_DOUBLE_EQ(stock("Q"), 20) << c.name;
        EXPECT_DOUBLE_EQ(cost("Q"), 1.5) << c.name;
    }

    // a refused change keeps the stored receipt and its stock as they were
    ASSERT_TRUE(TestEnv::wait(datasource->insertEntry(receipt("r1", "s1", {line("l1", "Q", 5, 2.0)}))).isSuccess());
    ASSERT_FALSE(TestEnv::wait(datasource->updateEntry(receipt("r1", "s1", {line("l2", "", 1, 1.0)}))).isSuccess());
    ASSERT_FALSE(TestEnv::wait(datasource->updateEntry(receipt("r1", "s1", {line("l2", "Q", 0, 1.0)}))).isSuccess());
    ASSERT_FALSE(TestEnv::wait(datasource->updateEntry(
                                   receipt("r1", "s1", {line("l2", "Q", 1, std::numeric_limits<double>::infinity())})))
                     .isSuccess());
    EXPECT_DOUBLE_EQ(cost("Q"), 2.0);
    EXPECT_DOUBLE_EQ(stock("Q"), 25);
    EXPECT_EQ(db.scalar("SELECT id FROM stock_entry_items"), "l1");
}

TEST_F(ReceiptWrites, ReadingGroupsLinesUnderTheirReceiptNewestFirst) {
    const QDateTime day(QDate(2025, 3, 5), QTime(9, 0));
    ASSERT_TRUE(TestEnv::wait(datasource->insertEntry(receipt("old", "s2", {line("o1", "Q", 1, 1.0)}, day.addDays(-1))))
                    .isSuccess());
    ASSERT_TRUE(TestEnv::wait(datasource->insertEntry(
                                  receipt("a", "s1", {line("a1", "P", 1, 1.0), line("a2", "Q", 2, 1.0)}, day)))
                    .isSuccess());
    ASSERT_TRUE(TestEnv::wait(datasource->insertEntry(receipt("b", "s2", {line("b1", "P", 3, 1.0)}, day))).isSuccess());
    // a header without lines is not listed
    db.exec("INSERT INTO stock_entries (id, supplier_id, receipt_date) VALUES ('bare', 's1', '2026-01-01 00:00:00')");
    const auto read = TestEnv::wait(datasource->getEntries());
    ASSERT_TRUE(read.isSuccess()) << read.error().message.toStdString();
    const auto& entries = read.data();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries.last().id, "old");
    for (const StockEntryModel& e : entries) {
        EXPECT_EQ(e.status, StockEntryStatus::verified);
        for (const StockEntryLineModel& l : e.lines) EXPECT_TRUE(l.id.startsWith(e.id.left(1))) << e.id.toStdString();
    }
    const StockEntryModel& a = entries[0].id == QLatin1String("a") ? entries[0] : entries[1];
    ASSERT_EQ(a.lines.size(), 2);
    EXPECT_EQ(a.supplier.companyName, "Nile Foods");
    EXPECT_EQ(a.lines[0].product.productName, "Pears");
    EXPECT_EQ(a.lines[0].product.sku, "SKU-P");
    EXPECT_EQ(a.lines[0].unitId, "1");
    EXPECT_EQ(a.lines[0].symbol, "pc");
}

}  // namespace
