#include "sales_fixture.h"

#include "core/database/consistency_check.h"
#include "features/pos/data/datasources/pos_datasource.h"
#include "features/sale_history/data/datasource/sale_refund.h"
#include "support/test_env.h"

#include <SQLiteCpp/Database.h>

#include <QFile>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class SaleRefunds : public SalesFixture {
protected:
    SaleRefunds() : pos(std::make_shared<PosDatasource>(db.shared())) {
        addProduct("p2", "Lemon cake", 4, 2);
        db.exec("UPDATE products SET current_stock = 10 WHERE id = 'p1'");
        db.exec("UPDATE products SET current_stock = 5 WHERE id = 'p2'");
    }

    // A sale as the point of sale writes it; answers its id.
    QString sell(const std::vector<std::pair<const char*, int>>& lines, PaymentMethod method = PaymentMethod::cash) {
        CartModel cart;
        cart.id = newCartId();
        cart.createdAt = QDateTime::currentDateTime();
        double subtotal = 0;
        for (const auto& [id, quantity] : lines) {
            auto product = std::make_shared<PosProduct>();
            product->productId = QString::fromLatin1(id);
            product->name = product->productId;
            product->sellingPrice = 2;
            product->costPrice = 1;
            cart.items.push_back(CartItemModel{newCartId(), product, QString(), quantity});
            subtotal += 2.0 * quantity;
        }
        cart.totals = SaleCalculator::calculate(subtotal, true, 14, false);
        EXPECT_TRUE(TestEnv::wait(pos->completeSale(cart, method)).isSuccess());
        return cart.id;
    }
    std::string stockOf(const char* id) {
        return db.scalar(std::string("SELECT current_stock FROM products WHERE id = '") + id + "'");
    }
    QStringList findings() {
        return TestEnv::wait(db.service().run([](SQLite::Database& c) { return ConsistencyCheck::findings(c); }));
    }
    ApiResult<bool> refund(const QString& id) { return TestEnv::wait(repository->refundSale(id)); }

    std::shared_ptr<PosDatasource> pos;
};

TEST_F(SaleRefunds, PutsEveryLineBackOnStockAndTheKeptTotalsFollow) {
    const QString refunded = sell({{"p1", 3}, {"p2", 1}});
    const QString kept = sell({{"p1", 2}}, PaymentMethod::card);
    ASSERT_EQ(stockOf("p1"), "5.0");
    ASSERT_EQ(stockOf("p2"), "4.0");

    const auto result = refund(refunded);
    ASSERT_TRUE(result.isSuccess()) << result.error().message.toStdString();

    EXPECT_EQ(db.scalar("SELECT status FROM sales WHERE id = '" + refunded.toStdString() + "'"), "refunded");
    EXPECT_EQ(db.scalar("SELECT status FROM sales WHERE id = '" + kept.toStdString() + "'"), "completed");
    EXPECT_EQ(stockOf("p1"), "8.0");
    EXPECT_EQ(stockOf("p2"), "5.0");
    // Nothing is deleted: the sale and its lines stay as records.
    EXPECT_EQ(db.count("sales"), 2);
    EXPECT_EQ(db.count("sale_items"), 3);
    // Every kept total equals the figures recomputed from the rows.
    EXPECT_EQ(findings(), QStringList());
    // The day's figures by status: the completed revenue is the kept sale's alone.
    EXPECT_EQ(db.scalar("SELECT orders || ' ' || printf('%.2f', revenue) FROM sales_day_totals WHERE status = 'completed'"),
              "1 4.00");
    EXPECT_EQ(db.scalar("SELECT printf('%.2f', SUM(subtotal - discount_amount)) FROM sales WHERE status = 'completed'"),
              "4.00");
    EXPECT_EQ(db.scalar("SELECT orders || ' ' || units FROM sales_day_totals WHERE status = 'refunded'"), "1 4.0");

    // The history reads it back as refunded.
    SalesHistory::SalesPageQuery query;
    const auto page = TestEnv::wait(repository->getSalesPage(query, true));
    ASSERT_TRUE(page.isSuccess());
    int refundedRows = 0;
    for (const SaleModel& sale : page.data().sales)
        if (sale.saleId == refunded && sale.status == SaleStatus::refunded) ++refundedRows;
    EXPECT_EQ(refundedRows, 1);
}

TEST_F(SaleRefunds, RefusesWhatCannotBeRefundedAndChangesNothing) {
    const QString sale = sell({{"p1", 3}});
    ASSERT_TRUE(refund(sale).isSuccess());
    addSale("cancelled", "2026-01-02 10:00:00", 2);
    db.exec("UPDATE sales SET status = 'cancelled' WHERE id = 'cancelled'");
    const std::string before = db.scalar("SELECT group_concat(id || ':' || current_stock) FROM products") +
                               db.scalar("SELECT group_concat(id || ':' || status) FROM sales");

    struct Case {
        QString id;
        const char* message;
    };
    const Case cases[] = {
        {sale, SaleRefund::kAlreadyRefunded},
        {QStringLiteral("cancelled"), SaleRefund::kNotRefundable},
        {QStringLiteral("no-such-sale"), SaleRefund::kNotFound},
    };
    for (const Case& c : cases) {
        const auto result = refund(c.id);
        ASSERT_TRUE(result.isFailure()) << c.id.toStdString();
        EXPECT_EQ(result.error().message, QString::fromLatin1(c.message)) << c.id.toStdString();
    }
    EXPECT_EQ(db.scalar("SELECT group_concat(id || ':' || current_stock) FROM products") +
                  db.scalar("SELECT group_concat(id || ':' || status) FROM sales"),
              before);
    EXPECT_EQ(stockOf("p1"), "10.0");
    EXPECT_EQ(findings(), QStringList());
}

// A second process runs the refund on the same file and is killed between the status
// change and the stock changes: the file keeps the sale completed and the stock sold.
TEST_F(SaleRefunds, AProcessKilledDuringTheRefundLeavesNothingHalfDone) {
    const QString sale = sell({{"p1", 3}, {"p2", 2}});
    const std::string path = QFile::encodeName(db.path()).toStdString();
    const std::string id = sale.toStdString();
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        try {
            SQLite::Database file(path, SQLite::OPEN_READWRITE);
            SaleRefund::refund(file, id, [] { raise(SIGKILL); });
        } catch (...) {
        }
        _exit(3);  // only reached when the kill did not happen
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

    EXPECT_EQ(db.scalar("SELECT status FROM sales WHERE id = '" + id + "'"), "completed");
    EXPECT_EQ(stockOf("p1"), "7.0");
    EXPECT_EQ(stockOf("p2"), "3.0");
    EXPECT_EQ(findings(), QStringList());
    // The interrupted refund can then be made whole.
    ASSERT_TRUE(refund(sale).isSuccess());
    EXPECT_EQ(stockOf("p1"), "10.0");
    EXPECT_EQ(stockOf("p2"), "5.0");
    EXPECT_EQ(findings(), QStringList());
}

}  // namespace
