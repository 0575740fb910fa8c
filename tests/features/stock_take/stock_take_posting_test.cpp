#include "core/database/database_service.h"
#include "features/pos/data/datasources/pos_datasource.h"
#include "features/pos/data/models/cart_model.h"
#include "features/stock_take/data/datasources/stock_take_datasource.h"
#include "features/stock_take/domain/entities/scan_entry.h"
#include "support/test_database.h"
#include "support/test_env.h"

#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

using namespace stock_take;

namespace {

std::string pid(int i) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "p%04d", i);
    return buffer;
}

// A shop of 1,000 products in two categories and the count's data access over its file.
class StockTakePosting : public ::testing::Test {
protected:
    static constexpr int kProducts = 1000;

    StockTakePosting() {
        std::string sql = "BEGIN; INSERT INTO categories (id, name) VALUES (1, 'Drinks'), (2, 'Snacks'); "
                          "INSERT INTO units (id, name, symbol) VALUES (1, 'Piece', 'pc');";
        for (int i = 0; i < kProducts; ++i)
            sql += "INSERT INTO products (id, name, sku, barcode, category_id, unit_id, cost_price, selling_price, "
                   "min_stock, current_stock) VALUES ('" +
                   pid(i) + "', 'Product " + pid(i) + "', 'SKU-" + pid(i) + "', 'B" + pid(i) + "', " +
                   std::to_string(1 + i % 2) + ", 1, " + std::to_string(1.5 + i % 5) + ", 9, 0, " +
                   std::to_string(20 + i % 7) + ");";
        db.exec(sql + "COMMIT;");
        service = db.shared();
    }

    StockTakeDatasource takes() { return StockTakeDatasource(service); }

    void sell(const std::string& product, int quantity) {
        auto item = std::make_shared<PosProduct>();
        item->productId = QString::fromStdString(product);
        item->name = QStringLiteral("x");
        item->sellingPrice = 9;
        item->costPrice = 1;
        CartModel cart;
        cart.id = newCartId();
        cart.createdAt = QDateTime::currentDateTime();
        cart.items.push_back(CartItemModel{newCartId(), item, QStringLiteral("Drinks"), double(quantity)});
        cart.totals.subtotal = cart.totals.totalAmount = 9.0 * quantity;
        PosDatasource pos(service);
        const auto result = TestEnv::wait(pos.completeSale(cart, PaymentMethod::cash));
        ASSERT_TRUE(result.isSuccess()) << result.error().message.toStdString();
    }

    std::string scalar(const std::string& sql) {
        return TestEnv::wait(service->run([sql](SQLite::Database& c) -> std::string {
            SQLite::Statement query(c, sql);
            if (!query.executeStep() || query.getColumn(0).isNull()) return {};
            return query.getColumn(0).getString();
        }));
    }
    double number(const std::string& sql) { return std::stod(scalar(sql)); }

    // Starts a count of every product, sells some before and some after their count, counts
    // two products in three (scanned or typed), optionally closes the file and opens it again
    // midway, and posts. Answers each adjusted product's posted change.
    std::map<std::string, long long> countWhileSelling(bool restartMidway) {
        std::map<std::string, long long> posted;
        auto started = TestEnv::wait(takes().start({Scope::all, {}, {}}, true));
        EXPECT_TRUE(started.isSuccess());
        const QString id = started.data();
        for (int i = 0; i < kProducts; i += 10) sell(pid(i), 2);  // before its count
        for (int i = 0; i < kProducts; ++i) {
            if (i % 3 == 0) continue;  // left uncounted
            if (restartMidway && i == kProducts / 2) {
                TestEnv::wait(service->close());
                service = std::make_shared<DatabaseService>();
                TestEnv::wait(service->openFile(db.path()));
            }
            const double shelf = 20 + i % 7 - (i % 10 == 0 ? 2 : 0) + (i % 5 - 2);
            if (i % 2 == 0) {
                const auto entry =
                    ScanEntry::parse(QStringLiteral("%1*B%2").arg(shelf).arg(QString::fromStdString(pid(i))));
                EXPECT_TRUE(entry.has_value());
                EXPECT_TRUE(TestEnv::wait(takes().addByCode(id, entry->code, entry->quantity)).isSuccess());
            } else {
                EXPECT_TRUE(TestEnv::wait(takes().setCount(id, QString::fromStdString(pid(i)), shelf)).isSuccess());
            }
        }
        for (int i = 5; i < kProducts; i += 10) sell(pid(i), 1);  // after its count
        const auto result = TestEnv::wait(takes().post(id, QStringLiteral("Mona"), false));
        EXPECT_TRUE(result.isSuccess()) << result.error().message.toStdString();
        const std::string adjustment = result.data().toStdString();
        TestEnv::wait(service->run([&posted, adjustment](SQLite::Database& c) {
            SQLite::Statement lines(c, "SELECT product_id, adjustment_quantity FROM stock_adjustment_items "
                                       "WHERE stock_adjustment_id = ?");
            lines.bind(1, adjustment);
            while (lines.executeStep()) posted[lines.getColumn(0).getString()] = lines.getColumn(1).getInt64();
        }));

        // Posting again is refused and writes nothing.
        const auto again = TestEnv::wait(takes().post(id, QStringLiteral("Mona"), false));
        EXPECT_TRUE(again.isFailure());
        if (again.isFailure()) {
            EXPECT_EQ(again.error().message, QString::fromLatin1(StockTakeDatasource::kAlreadyPosted));
        }
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM stock_adjustments"), "1");
        // Numbered on this till, with one event whose stock movements are the posted changes.
        EXPECT_EQ(scalar("SELECT number || ' ' || (till_id = (SELECT till_id FROM till)) FROM stock_adjustments"),
                  "T1-000001 1");
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM outbox_events WHERE kind LIKE 'adjustment.%'"), "1");
        EXPECT_EQ(scalar("SELECT json_extract(payload, '$.uid') || ' ' || json_array_length(payload, '$.movements') "
                         "FROM outbox_events WHERE kind = 'adjustment.upsert'"),
                  adjustment + " " + std::to_string(posted.size()));
        EXPECT_EQ(scalar("SELECT reason || ' ' || status || ' ' || created_by FROM stock_adjustments"),
                  "stockCount completed Mona");
        return posted;
    }

    // What each counted product's variance is from the rows: its count less its stock at the
    // start and the units sold before the count (the sales stored before any count was made).
    std::map<std::string, long long> recomputedFromTheRows() {
        std::map<std::string, long long> variances;
        TestEnv::wait(service->run([&variances](SQLite::Database& c) {
            SQLite::Statement rows(
                c, "SELECT l.product_id, l.counted - l.snapshot + IFNULL((SELECT SUM(i.quantity) FROM sale_items i "
                   "JOIN sales s ON s.id = i.sale_id WHERE i.product_id = l.product_id AND s.rowid <= 100), 0) "
                   "FROM stock_take_lines l WHERE l.counted IS NOT NULL");
            while (rows.executeStep()) {
                const auto variance = static_cast<long long>(rows.getColumn(1).getDouble());
                if (variance != 0) variances[rows.getColumn(0).getString()] = variance;
            }
        }));
        return variances;
    }

    TestDatabase db;
    std::shared_ptr<DatabaseService> service;
};

}  // namespace

TEST_F(StockTakePosting, SalesDuringTheCountMoveTheExpectedStockAndThePostingMatchesTheRows) {
    const auto posted = countWhileSelling(false);
    const auto recomputed = recomputedFromTheRows();
    EXPECT_EQ(posted, recomputed);
    EXPECT_GT(posted.size(), 300u);
    for (int i = 0; i < kProducts; ++i) {
        const double start = 20 + i % 7;
        const double soldBefore = i % 10 == 0 ? 2 : 0;
        const double soldAfter = i % 10 == 5 ? 1 : 0;
        const double counted = start - soldBefore + (i % 5 - 2);
        // Counted products hold what was counted less what was sold since; the others are untouched.
        const double expected = i % 3 == 0 ? start - soldBefore - soldAfter : counted - soldAfter;
        ASSERT_EQ(number("SELECT current_stock FROM products WHERE id = '" + pid(i) + "'"), expected) << pid(i);
    }
    // The count keeps what it posted.
    EXPECT_EQ(scalar("SELECT status || ' ' || (adjustment_id = (SELECT id FROM stock_adjustments)) FROM stock_takes"),
              "posted 1");
}

TEST_F(StockTakePosting, ACountLeftAndContinuedAfterReopeningTheFilePostsTheSame) {
    const auto posted = countWhileSelling(true);
    EXPECT_EQ(posted, recomputedFromTheRows());
    // The same variances as the count made without a restart (checked against the rows above).
    std::map<std::string, long long> expected;
    for (int i = 0; i < kProducts; ++i)
        if (i % 3 != 0 && i % 5 != 2) expected[pid(i)] = i % 5 - 2;
    EXPECT_EQ(posted, expected);
}

TEST(StockTakeScanEntry, ReadsTheCountBeforeTheStar) {
    struct Case {
        const char* text;
        bool valid;
        double quantity;
        const char* code;
    };
    const Case cases[] = {
        {"4006381333931", true, 1, "4006381333931"},
        {"12*4006381333931", true, 12, "4006381333931"},
        {" 3 * SKU-1 ", true, 3, "SKU-1"},
        {"\u0661\u0662*SKU-1", true, 12, "SKU-1"},  // ١٢, as the Arabic layout types it
        {"\u06F3*SKU-1", true, 3, "SKU-1"},         // ۳
        {"0*SKU-1", false, 0, ""},
        {"-2*SKU-1", false, 0, ""},
        {"x*SKU-1", false, 0, ""},
        {"4*", false, 0, ""},
        {"   ", false, 0, ""},
    };
    for (const Case& c : cases) {
        const auto entry = ScanEntry::parse(QString::fromUtf8(c.text));
        ASSERT_EQ(entry.has_value(), c.valid) << c.text;
        if (!entry) continue;
        EXPECT_EQ(entry->quantity, c.quantity) << c.text;
        EXPECT_EQ(entry->code, QString::fromLatin1(c.code)) << c.text;
    }
}
