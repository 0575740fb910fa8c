#include "sales_fixture.h"

#include "core/database/consistency_check.h"
#include "core/database/search_fold_function.h"
#include "core/database/tax_journal.h"
#include "core/utils/tax_invoice_code.h"
#include "features/pos/data/datasources/pos_datasource.h"
#include "features/sale_history/data/datasources/sale_refund.h"
#include "features/sale_history/data/models/sale_model.h"
#include "support/scoped_settings.h"
#include "support/test_env.h"

#include <SQLiteCpp/Database.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string keptFiguresOf(TestDatabase& db) {
    return db.scalar("SELECT group_concat(status || ':' || orders || '/' || printf('%.4f', revenue) || '/' || "
                     "printf('%.4f', tax) || '/' || units || '/' || lines, ' ') FROM sales_day_totals") +
           " | " +
           db.scalar("SELECT group_concat(product_id || ':' || units_sold || '/' || printf('%.4f', revenue) || '/' "
                     "|| printf('%.4f', known_cost), ' ') FROM (SELECT * FROM product_sales_totals ORDER BY 1)");
}

// A second file of the sales history's, beside a test's own.
struct OtherFile : SalesFixture {
    void TestBody() override {}
    using SalesFixture::addProduct;
    using SalesFixture::db;
};

class SaleRefunds : public SalesFixture {
protected:
    SaleRefunds() : pos(std::make_shared<PosDatasource>(db.shared())) {
        addProduct("p2", "Lemon cake", 4, 2);
        db.exec("UPDATE products SET current_stock = 10 WHERE id = 'p1'");
        db.exec("UPDATE products SET current_stock = 5 WHERE id = 'p2'");
    }

    // A sale as the point of sale writes it; answers its id.
    QString sell(const std::vector<std::pair<const char*, int>>& lines, PaymentMethod method = PaymentMethod::cash) {
        std::vector<std::tuple<const char*, int, double>> priced;
        for (const auto& [id, quantity] : lines) priced.emplace_back(id, quantity, 2.0);
        return sellPriced(priced, 14, false, method);
    }
    QString sellPriced(const std::vector<std::tuple<const char*, int, double>>& lines, double rate, bool inclusive,
                       PaymentMethod method = PaymentMethod::cash) {
        CartModel cart;
        cart.id = newCartId();
        cart.createdAt = QDateTime::currentDateTime();
        std::vector<Vat::LineInput> priced;
        for (const auto& [id, quantity, price] : lines) {
            auto product = std::make_shared<PosProduct>();
            product->productId = QString::fromLatin1(id);
            product->name = product->productId;
            product->sellingPrice = price;
            product->costPrice = 1;
            cart.items.push_back(CartItemModel{newCartId(), product, QString(), double(quantity)});
            priced.push_back({price, double(quantity)});
        }
        cart.totals = SaleCalculator::calculate(priced, true, rate, inclusive, 2);
        EXPECT_TRUE(TestEnv::wait(pos->completeSale(cart, method)).isSuccess());
        return cart.id;
    }
    std::string stockOf(const char* id) {
        return db.scalar(std::string("SELECT current_stock FROM products WHERE id = '") + id + "'");
    }
    QStringList findings() {
        return TestEnv::wait(db.service().run([](SQLite::Database& c) { return ConsistencyCheck::findings(c); }));
    }
    ApiResult<bool> refund(const QString& id) { return TestEnv::wait(datasource->refundSale(id)); }
    ApiResult<bool> refundLines(const QString& id, const QList<SaleRefundPart>& parts, const QString& reason = {}) {
        return TestEnv::wait(datasource->refundLines(id, parts, reason));
    }
    // The sale as the history reads it.
    SaleModel readSale(const QString& id) {
        const auto page = TestEnv::wait(datasource->getSalesPage(sale_history::SalesPageQuery{}, false));
        EXPECT_TRUE(page.isSuccess());
        for (const SaleModel& sale : page.data().sales)
            if (sale.saleId == id) return sale;
        ADD_FAILURE() << "no sale " << id.toStdString();
        return {};
    }
    void issueTaxInvoices(const QString& seller) {
        EffectiveSettingsValues values = EffectiveSettings::current();
        values.issueTaxInvoices = true;
        values.sellerNameArabic = seller;
        values.vatNumber = QStringLiteral("300000000000003");
        EffectiveSettings::instance().set(values);
    }
    // The sale's line ids in the order they were sold.
    QStringList lineIds(const QString& saleId) {
        return QString::fromStdString(db.scalar("SELECT group_concat(id, ',') FROM (SELECT id FROM sale_items WHERE "
                                                "sale_id = '" +
                                                saleId.toStdString() + "' ORDER BY rowid)"))
            .split(QLatin1Char(','));
    }
    std::string saleRow(const QString& id) {
        return db.scalar(
            "SELECT status || ' ' || printf('%.2f %.2f %.2f', subtotal, tax_amount, total_amount) || ' ' || "
            "total_items || ' ' || total_quantity FROM sales WHERE id = '" +
            id.toStdString() + "'");
    }
    // The figures every page reads, from the kept totals: each day's orders, revenue, tax,
    // units and lines by status and payment; each product's units, revenue and known cost.
    std::string keptFigures() { return keptFiguresOf(db); }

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
    EXPECT_EQ(
        db.scalar("SELECT orders || ' ' || printf('%.2f', revenue) FROM sales_day_totals WHERE status = 'completed'"),
        "1 4.00");
    EXPECT_EQ(db.scalar("SELECT printf('%.2f', SUM(subtotal - discount_amount)) FROM sales WHERE status = 'completed'"),
              "4.00");
    EXPECT_EQ(db.scalar("SELECT orders || ' ' || units FROM sales_day_totals WHERE status = 'refunded'"), "1 4.0");

    // The history reads it back as refunded.
    sale_history::SalesPageQuery query;
    const auto page = TestEnv::wait(datasource->getSalesPage(query, true));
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
            SearchFoldFunction::install(file);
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

// Giving back part of a sale: those units go back on stock, the sale keeps what stays sold
// (completed, its amounts less the refund's share) and every kept figure equals the rows.
TEST_F(SaleRefunds, APartRefundGivesBackThoseUnitsAndTheRestStaysSold) {
    const QString sale = sell({{"p1", 3}, {"p2", 1}});  // 4 units at 2, tax 14 % on top
    const QString kept = sell({{"p1", 2}}, PaymentMethod::card);
    ASSERT_EQ(saleRow(sale), "completed 8.00 1.12 9.12 2 4.0");
    const QStringList lines = lineIds(sale);
    ASSERT_EQ(lines.size(), 2);

    const auto result = refundLines(sale, {{lines[0], 1}, {lines[1], 1}});
    ASSERT_TRUE(result.isSuccess()) << result.error().message.toStdString();
    EXPECT_FALSE(result.data());  // something stays sold

    EXPECT_EQ(saleRow(sale), "completed 4.00 0.56 4.56 1 2.0");
    EXPECT_EQ(saleRow(kept), "completed 4.00 0.56 4.56 1 2.0");
    EXPECT_EQ(stockOf("p1"), "6.0");  // 10 - 3 - 2 + 1
    EXPECT_EQ(stockOf("p2"), "5.0");
    // The line given back whole is kept with the refund; the other lost one unit.
    EXPECT_EQ(db.scalar("SELECT group_concat(quantity || 'x' || total) FROM sale_items WHERE sale_id = '" +
                        sale.toStdString() + "'"),
              "2.0x4.0");
    EXPECT_EQ(db.scalar("SELECT printf('%.2f %.2f %.2f', subtotal, tax_amount, total_amount) FROM sale_refunds"),
              "4.00 0.56 4.56");
    EXPECT_EQ(db.scalar("SELECT group_concat(product_id || ':' || quantity, ' ') FROM (SELECT * FROM "
                        "sale_refund_items ORDER BY rowid)"),
              "p1:1.0 p2:1.0");
    EXPECT_EQ(findings(), QStringList());

    // The figures equal those of the same sales stored as only what stays sold.
    const std::string afterRefund = keptFigures();
    {
        OtherFile reference;
        reference.addProduct("p2", "Lemon cake", 4, 2);
        for (const char* id : {"a", "b"}) {
            reference.db.exec(std::string("INSERT INTO sales (id, subtotal, tax_enabled, tax_percentage, tax_amount, "
                                          "total_amount, created_at, payment_method) VALUES ('") +
                              id + "', 4, 1, 14, 0.56, 4.56, '" + db.scalar("SELECT created_at FROM sales LIMIT 1") +
                              "', 'cash')");
            reference.db.exec(std::string("INSERT INTO sale_items (id, sale_id, product_id, quantity, selling_price, "
                                          "total, cost_price_at_sale) VALUES ('l") +
                              id + "', '" + id + "', 'p1', 2, 2, 4, 1)");
        }
        reference.db.exec("UPDATE sales SET payment_method = 'card' WHERE id = 'b'");
        EXPECT_EQ(afterRefund, keptFiguresOf(reference.db));
    }

    // The history reads what stays sold and what was given back.
    sale_history::SalesPageQuery query;
    const auto page = TestEnv::wait(datasource->getSalesPage(query, true));
    ASSERT_TRUE(page.isSuccess()) << page.error().message.toStdString();
    const SaleModel* read = nullptr;
    for (const SaleModel& s : page.data().sales)
        if (s.saleId == sale) read = &s;
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->isPartRefunded());
    ASSERT_EQ(read->items.size(), 1);
    EXPECT_EQ(read->items[0].quantity, 2);
    ASSERT_EQ(read->refundedItems.size(), 2);
    EXPECT_EQ(read->refundedItems[0].saleItemId, lines[0]);
    EXPECT_EQ(read->refundedItems[1].product.name, "Lemon cake");
    EXPECT_NEAR(read->refunded.total, 4.56, 1e-9);
    EXPECT_NEAR(read->soldTotal(), 9.12, 1e-9);
    EXPECT_EQ(read->soldItems()[0].quantity, 3);
    EXPECT_NEAR(page.data().summary.totalRevenue, 8, 1e-9);
    EXPECT_EQ(page.data().summary.totalQuantity, 4);
    EXPECT_EQ(page.data().summary.totalOrders, 2);

    // The rest given back later refunds the sale whole: nothing of it counts, all is on stock.
    ASSERT_TRUE(refundLines(sale, {{lines[0], 2}}).data());
    EXPECT_EQ(saleRow(sale), "refunded 4.00 0.56 4.56 1 2.0");
    EXPECT_EQ(stockOf("p1"), "8.0");
    EXPECT_EQ(findings(), QStringList());
    EXPECT_EQ(
        db.scalar("SELECT orders || ' ' || printf('%.2f', revenue) FROM sales_day_totals WHERE status = 'completed'"),
        "1 4.00");
    const auto refused = refundLines(sale, {{lines[0], 1}});
    ASSERT_TRUE(refused.isFailure());
    EXPECT_EQ(refused.error().message, QString::fromLatin1(SaleRefund::kAlreadyRefunded));
}

// The tax given back is the tax rule's over the lines given back, not a share of the sale's
// rounded tax, so the credit and what stays sold each add up as a sale of their own would.
TEST_F(SaleRefunds, APartRefundsTaxFollowsTheRuleOverTheLinesGivenBack) {
    struct Case {
        const char* name;
        double rate;
        bool inclusive;
        const char* refund;
        const char* kept;
    };
    const Case cases[] = {
        // 0.10 and 0.30 with 15 % on top: 0.015 and 0.045 round up to 0.02 and 0.05.
        {"tax on top", 15, false, "0.1000 0.0200 0.1200", "0.3000 0.0500 0.3500"},
        // Prices holding 15 %: 0.10 holds 0.013 → 0.01, 0.30 holds 0.039 → 0.04.
        {"prices hold the tax", 15, true, "0.1000 0.0100 0.1000", "0.3000 0.0400 0.3000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.exec("DELETE FROM sale_refunds");
        const QString sale = sellPriced({{"p1", 1, 0.10}, {"p2", 1, 0.30}}, c.rate, c.inclusive);
        const QStringList lines = lineIds(sale);
        ASSERT_EQ(lines.size(), 2);
        ASSERT_TRUE(refundLines(sale, {{lines[0], 1}}).isSuccess());
        const char* const figures = "SELECT printf('%.4f %.4f %.4f', subtotal, tax_amount, total_amount) FROM ";
        EXPECT_EQ(db.scalar(std::string(figures) + "sale_refunds"), c.refund);
        EXPECT_EQ(db.scalar(std::string(figures) + "sales WHERE id = '" + sale.toStdString() + "'"), c.kept);
        EXPECT_EQ(findings(), QStringList());
    }
}

// With tax invoices on, each sale issues a numbered invoice that nothing can change or take
// away, and each refund a credit note that names it, with a code over what went back.
TEST_F(SaleRefunds, IssuedInvoicesStayFixedAndRefundsIssueCreditNotes) {
    ScopedSettings scoped;
    EffectiveSettingsValues values = EffectiveSettings::current();
    values.issueTaxInvoices = true;
    values.sellerNameArabic = QStringLiteral("متجر الزاوية");
    values.vatNumber = QStringLiteral("300000000000003");
    EffectiveSettings::instance().set(values);
    const QString first = sell({{"p1", 3}, {"p2", 1}});
    const QString second = sell({{"p1", 1}});
    EXPECT_EQ(db.scalar("SELECT group_concat(kind || ':' || number || ':' || till_code, ' ') FROM "
                        "(SELECT * FROM tax_documents ORDER BY sequence)"),
              "invoice:1:T1 invoice:2:T1");

    const char* const tampering[] = {
        "UPDATE tax_documents SET content = '{}' WHERE number = 1",
        "UPDATE tax_documents SET number = 7 WHERE number = 2",
        "DELETE FROM tax_documents WHERE number = 2",
        "DELETE FROM tax_documents",
    };
    for (const char* sql : tampering) {
        SCOPED_TRACE(sql);
        EXPECT_THROW(db.exec(sql), std::exception);
    }
    EXPECT_THROW(db.exec("DELETE FROM sales WHERE id = '" + first.toStdString() + "'"), std::exception);
    EXPECT_EQ(db.count("tax_documents"), 2);

    // A credit note states why: without a reason nothing is refunded.
    const QStringList lines = lineIds(first);
    for (const QString& blank : {QString(), QStringLiteral("   ")}) {
        const auto refused = refundLines(first, {{lines[0], 1}}, blank);
        ASSERT_TRUE(refused.isFailure());
        EXPECT_EQ(refused.error().message, QLatin1String(SaleRefund::kReasonRequired));
        EXPECT_TRUE(TestEnv::wait(datasource->refundSale(second, blank)).isFailure());
    }
    EXPECT_EQ(db.count("tax_documents"), 2);
    EXPECT_EQ(db.count("sale_refunds"), 0);
    EXPECT_EQ(saleRow(second).substr(0, 9), "completed");

    // A part refund of the first, then the whole second: two credit notes naming their invoices.
    ASSERT_TRUE(refundLines(first, {{lines[0], 1}}, QStringLiteral(" تالف ")).isSuccess());
    ASSERT_TRUE(TestEnv::wait(datasource->refundSale(second, QStringLiteral("Wrong size"))).isSuccess());
    EXPECT_EQ(db.scalar("SELECT group_concat(number || '>' || refers_to, ' ') FROM "
                        "(SELECT * FROM tax_documents WHERE kind = 'credit_note' ORDER BY sequence)"),
              "1>T1-INV-000001 2>T1-INV-000002");
    const auto codeOf = [this](int number) {
        const std::string content = db.scalar("SELECT content FROM tax_documents WHERE kind = 'credit_note' AND "
                                              "number = " +
                                              std::to_string(number));
        const QJsonObject object = QJsonDocument::fromJson(QByteArray::fromStdString(content)).object();
        return TaxInvoiceCode::decode(object.value(QStringLiteral("code")).toString());
    };
    // One unit at 2 with 14 % on top, then the second sale's 2 + 0.28.
    ASSERT_TRUE(codeOf(1));
    EXPECT_EQ(codeOf(1)->totalWithVat, QStringLiteral("2.28"));
    EXPECT_EQ(codeOf(1)->vatTotal, QStringLiteral("0.28"));
    EXPECT_EQ(codeOf(1)->sellerName, values.sellerNameArabic);
    ASSERT_TRUE(codeOf(2));
    EXPECT_EQ(codeOf(2)->totalWithVat, QStringLiteral("2.28"));
    EXPECT_EQ(findings(), QStringList());
    // Each credit note carries its reason and the lines given back by name, with their amounts.
    const auto contentOf = [this](int number) {
        return QJsonDocument::fromJson(
                   QByteArray::fromStdString(
                       db.scalar("SELECT content FROM tax_documents WHERE kind = 'credit_note' AND number = " +
                                 std::to_string(number))))
            .object();
    };
    EXPECT_EQ(contentOf(1).value("reason").toString(), QStringLiteral("تالف"));
    EXPECT_EQ(contentOf(2).value("reason").toString(), QStringLiteral("Wrong size"));
    const QJsonArray given = contentOf(1).value("lines").toArray();
    ASSERT_EQ(given.size(), 1);
    EXPECT_EQ(given[0].toObject().value("name").toString(), QStringLiteral("Green tea"));
    EXPECT_EQ(given[0].toObject().value("total").toString(), QStringLiteral("2.00"));
    EXPECT_EQ(contentOf(1).value("originalInvoice").toString(), QStringLiteral("T1-INV-000001"));
    // The history shows each refund's reason with its credit note.
    EXPECT_EQ(readSale(first).refundNotes.size(), 1);
    EXPECT_EQ(readSale(first).refundNotes.value(0).reason, QStringLiteral("تالف"));
    EXPECT_EQ(readSale(first).refundNotes.value(0).creditNote, QStringLiteral("T1-CRN-000001"));
    EXPECT_EQ(readSale(second).refundNotes.value(0).creditNote, QStringLiteral("T1-CRN-000002"));

    // The invoice a reprint reads is the one issued: the refund changed the sale, not it.
    const auto issued = TestEnv::wait(pos->getTaxInvoice(first));
    ASSERT_TRUE(issued.isSuccess());
    EXPECT_EQ(issued.data().value(QStringLiteral("number")).toString(), QStringLiteral("T1-INV-000001"));
    EXPECT_EQ(issued.data().value(QStringLiteral("includingVat")).toString(), QStringLiteral("9.12"));
    EXPECT_EQ(issued.data().value(QStringLiteral("lines")).toArray().size(), 2);
    EXPECT_TRUE(TestEnv::wait(pos->getTaxInvoice(QStringLiteral("no-such-sale"))).data().isEmpty());
}

// Without tax invoices a reason is optional; given, it is kept with each refund in order and
// read back with the sale; a refund without one keeps nothing.
TEST_F(SaleRefunds, AReasonIsKeptWithEachRefundAndReadWithTheSale) {
    const QString sale = sell({{"p1", 3}, {"p2", 1}});
    const QString unexplained = sell({{"p1", 1}});
    const QStringList lines = lineIds(sale);
    ASSERT_TRUE(refundLines(sale, {{lines[0], 1}}, QStringLiteral("Damaged box")).isSuccess());
    ASSERT_TRUE(refundLines(sale, {{lines[0], 1}}).isSuccess());
    ASSERT_TRUE(TestEnv::wait(datasource->refundSale(sale, QStringLiteral("Customer returned the rest"))).isSuccess());
    ASSERT_TRUE(refund(unexplained).isSuccess());
    const SaleModel read = readSale(sale);
    ASSERT_EQ(read.refundNotes.size(), 2);
    EXPECT_EQ(read.refundNotes[0].reason, QStringLiteral("Damaged box"));
    EXPECT_EQ(read.refundNotes[1].reason, QStringLiteral("Customer returned the rest"));
    EXPECT_TRUE(read.refundNotes[0].creditNote.isEmpty());
    EXPECT_TRUE(readSale(unexplained).refundNotes.isEmpty());
    EXPECT_EQ(db.count("refund_reasons"), 2);
    EXPECT_EQ(db.count("tax_documents"), 0);
}

// The chain check on a copy of the file someone changed behind the program's back.
TEST_F(SaleRefunds, TheJournalCheckFindsEditsDeletionsAndSwapsInACopiedFile) {
    ScopedSettings scoped;
    EffectiveSettingsValues values = EffectiveSettings::current();
    values.issueTaxInvoices = true;
    values.sellerNameArabic = QStringLiteral("متجر");
    values.vatNumber = QStringLiteral("300000000000003");
    EffectiveSettings::instance().set(values);
    for (int i = 0; i < 4; ++i) sell({{"p1", 1}});
    struct Case {
        const char* name;
        std::vector<const char*> tamper;
        QStringList expected;
    };
    const Case cases[] = {
        {"untouched", {}, {}},
        {"an edited amount",
         {"UPDATE tax_documents SET content = replace(content, '\"includingVat\":\"2.28\"', "
          "'\"includingVat\":\"1.28\"') WHERE number = 2"},
         {"tax journal: T1-INV-000002 was edited after it was issued"}},
        {"a deleted invoice",
         {"DELETE FROM tax_documents WHERE number = 3"},
         {"tax journal: documents 3 to 3 are missing before T1-INV-000004",
          "tax journal: T1-INV-000004 does not follow the document before it (deleted or re-ordered)",
          "tax journal: numbers before T1-INV-000004 are missing"}},
        {"two swapped invoices",
         {"UPDATE tax_documents SET sequence = 100 WHERE sequence = 2",
          "UPDATE tax_documents SET sequence = 2 WHERE sequence = 3",
          "UPDATE tax_documents SET sequence = 3 WHERE sequence = 100"},
         {"tax journal: T1-INV-000003 was edited after it was issued",
          "tax journal: T1-INV-000003 does not follow the document before it (deleted or re-ordered)",
          "tax journal: numbers before T1-INV-000003 are missing",
          "tax journal: T1-INV-000002 was edited after it was issued",
          "tax journal: T1-INV-000002 does not follow the document before it (deleted or re-ordered)",
          "tax journal: T1-INV-000002 is out of order",
          "tax journal: T1-INV-000004 does not follow the document before it (deleted or re-ordered)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir copies;
        const std::string copy = copies.filePath(QStringLiteral("copy.db")).toStdString();
        db.exec("VACUUM INTO '" + copy + "'");
        SQLite::Database file(copy, SQLite::OPEN_READWRITE);
        SearchFoldFunction::install(file);
        // Whoever edits the file by hand can drop the guards first.
        file.exec("DROP TRIGGER tax_documents_never_change");
        file.exec("DROP TRIGGER tax_documents_never_go");
        for (const char* sql : c.tamper) file.exec(sql);
        EXPECT_EQ(ConsistencyCheck::findings(file), c.expected);
    }
}

// A backup restored after ten more invoices: what the restore would lose is known before
// it, numbering carries on past those ten, and the check finds nothing and names the
// restore's break as a note.
TEST_F(SaleRefunds, ARestoredBackupNeverReusesANumberAndTheCheckNamesTheBreak) {
    ScopedSettings scoped;
    EffectiveSettingsValues values = EffectiveSettings::current();
    values.issueTaxInvoices = true;
    values.sellerNameArabic = QStringLiteral("متجر");
    values.vatNumber = QStringLiteral("300000000000003");
    EffectiveSettings::instance().set(values);
    db.exec("UPDATE products SET current_stock = 100 WHERE id = 'p1'");
    for (int i = 0; i < 2; ++i) sell({{"p1", 1}});
    QTemporaryDir backups;
    const QString backup = backups.filePath(QStringLiteral("backup.db"));
    db.exec("VACUUM INTO '" + backup.toStdString() + "'");
    for (int i = 0; i < 10; ++i) sell({{"p1", 1}});
    const QString counter = QDir(db.folder()).filePath(QStringLiteral("tax_numbers.json"));
    {
        SQLite::Database file(backup.toStdString(), SQLite::OPEN_READONLY);
        EXPECT_EQ(TaxJournal::issuedAfter(file, counter), 10);
    }

    TestEnv::wait(db.service().close());
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(db.path() + QLatin1String(suffix));
    ASSERT_TRUE(QFile::copy(backup, db.path()));
    TestEnv::wait(db.service().reopen());
    sell({{"p1", 1}});
    EXPECT_EQ(db.scalar("SELECT MAX(number) FROM tax_documents WHERE kind = 'invoice'"), "13");
    EXPECT_EQ(findings(), QStringList());
    const QStringList notes =
        TestEnv::wait(db.service().run([](SQLite::Database& c) { return ConsistencyCheck::notes(c); }));
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes[0].endsWith(QStringLiteral(": T1-INV-000003 to T1-INV-000012 were issued after the restored "
                                                 "backup was made and are not in this file")))
        << notes[0].toStdString();
    // Opened again, the break is not recorded twice.
    TestEnv::wait(db.service().reopen());
    EXPECT_EQ(db.count("tax_documents"), 4);  // the backup's two, the break and the one after
}

// Choosing every unit at once is the whole refund, with the whole refund's figures.
TEST_F(SaleRefunds, GivingBackEveryUnitIsTheWholeRefund) {
    const QString parts = sell({{"p1", 3}, {"p2", 1}});
    const QString whole = sell({{"p1", 3}, {"p2", 1}});
    const QStringList lines = lineIds(parts);
    const auto result = refundLines(parts, {{lines[0], 2}, {lines[1], 1}, {lines[0], 1}});
    ASSERT_TRUE(result.isSuccess()) << result.error().message.toStdString();
    EXPECT_TRUE(result.data());
    ASSERT_TRUE(refund(whole).isSuccess());
    EXPECT_EQ(saleRow(parts), saleRow(whole));
    EXPECT_EQ(saleRow(parts), "refunded 8.00 1.12 9.12 2 4.0");
    EXPECT_EQ(db.count("sale_refunds"), 0);
    EXPECT_EQ(stockOf("p1"), "10.0");
    EXPECT_EQ(stockOf("p2"), "5.0");
    EXPECT_EQ(db.scalar("SELECT orders || ' ' || units FROM sales_day_totals WHERE status = 'refunded'"), "2 8.0");
    EXPECT_EQ(findings(), QStringList());
}

// A credit note's VAT is the VAT rule's over its own lines. Three units at 5.72 with 15 % on
// top: the invoice holds 17.16 + 2.57 (2.574); one unit given back is 5.72 + 0.86 (0.858).
// The two left are 11.44 + 1.72 (1.716), not the invoice's 2.57 less 0.86 = 1.71: refunding
// the rest and giving back its two units line by line issue that same note, and the sale's
// amounts stay those of its invoice less its notes.
TEST_F(SaleRefunds, TheCreditNoteForTheRestFollowsTheRuleOverItsOwnLinesEitherWay) {
    ScopedSettings scoped;
    issueTaxInvoices(QStringLiteral("متجر"));
    db.exec("UPDATE products SET current_stock = 100 WHERE id = 'p1'");
    const auto noteOf = [this](const QString& sale) {
        const QJsonObject content =
            QJsonDocument::fromJson(QByteArray::fromStdString(db.scalar(
                                        "SELECT content FROM tax_documents WHERE kind = 'credit_note' AND sale_id = '" +
                                        sale.toStdString() + "' ORDER BY sequence DESC LIMIT 1")))
                .object();
        const auto code = TaxInvoiceCode::decode(content.value(QStringLiteral("code")).toString());
        return QStringList{content.value(QStringLiteral("excludingVat")).toString(),
                           content.value(QStringLiteral("vat")).toString(),
                           content.value(QStringLiteral("includingVat")).toString(), code ? code->vatTotal : QString(),
                           code ? code->totalWithVat : QString()};
    };
    const struct {
        const char* way;
        bool byLines;
    } ways[] = {{"the rest refunded", false}, {"its units given back line by line", true}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        const QString sale = sellPriced({{"p1", 3, 5.72}}, 15, false);
        EXPECT_EQ(db.scalar("SELECT json_extract(content, '$.vat') FROM tax_documents WHERE kind = 'invoice' AND "
                            "sale_id = '" +
                            sale.toStdString() + "'"),
                  "2.57");
        const QString line = lineIds(sale)[0];
        ASSERT_TRUE(refundLines(sale, {{line, 1}}, QStringLiteral("Broken")).isSuccess());
        EXPECT_EQ(noteOf(sale), (QStringList{"5.72", "0.86", "6.58", "0.86", "6.58"}));
        EXPECT_EQ(saleRow(sale), "completed 11.44 1.71 13.15 1 2.0");
        EXPECT_EQ(findings(), QStringList());
        const auto rest = way.byLines ? refundLines(sale, {{line, 2}}, QStringLiteral("Broken"))
                                      : TestEnv::wait(datasource->refundSale(sale, QStringLiteral("Broken")));
        ASSERT_TRUE(rest.isSuccess()) << rest.error().message.toStdString();
        EXPECT_EQ(noteOf(sale), (QStringList{"11.44", "1.72", "13.16", "1.72", "13.16"}));
        EXPECT_EQ(saleRow(sale).substr(0, 8), "refunded");
        EXPECT_EQ(findings(), QStringList());
    }
}

// A sale keeps the kind of document it was sold with. One sold while tax invoices were off
// is refunded under them without a reason and without a credit note, its refund having no
// invoice to correct; one sold with an invoice needs its reason and issues its credit note
// after invoices were turned off.
TEST_F(SaleRefunds, ARefundFollowsTheDocumentTheSaleWasSoldWith) {
    ScopedSettings scoped;
    const QString plain = sell({{"p1", 1}});
    issueTaxInvoices(QStringLiteral("متجر"));
    const QString invoiced = sell({{"p1", 1}});
    ASSERT_TRUE(refund(plain).isSuccess());
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tax_documents WHERE sale_id = '" + plain.toStdString() + "'"), "0");
    EXPECT_TRUE(TestEnv::wait(pos->getTaxInvoice(plain)).data().isEmpty());

    EffectiveSettingsValues off = EffectiveSettings::current();
    off.issueTaxInvoices = false;
    EffectiveSettings::instance().set(off);
    const auto refused = refund(invoiced);
    ASSERT_TRUE(refused.isFailure());
    EXPECT_EQ(refused.error().message, QLatin1String(SaleRefund::kReasonRequired));
    ASSERT_TRUE(TestEnv::wait(datasource->refundSale(invoiced, QStringLiteral("Late"))).isSuccess());
    EXPECT_EQ(db.scalar("SELECT group_concat(kind, ' ') FROM (SELECT kind FROM tax_documents WHERE sale_id = '" +
                        invoiced.toStdString() + "' ORDER BY sequence)"),
              "invoice credit_note");
    EXPECT_EQ(findings(), QStringList());
}

TEST_F(SaleRefunds, APartRefundThatCannotBeMadeChangesNothing) {
    const QString sale = sell({{"p1", 3}, {"p2", 1}});
    const QString other = sell({{"p2", 1}});
    const QStringList lines = lineIds(sale);
    const auto snapshot = [this] {
        return db.scalar("SELECT group_concat(id || ':' || current_stock) FROM products") +
               db.scalar("SELECT group_concat(id || ':' || status || ':' || total_amount) FROM sales") +
               db.scalar("SELECT group_concat(id || ':' || quantity) FROM sale_items") +
               std::to_string(db.count("sale_refunds"));
    };
    const std::string before = snapshot();
    struct Case {
        const char* name;
        QList<SaleRefundPart> parts;
        const char* message;
    };
    const Case cases[] = {
        {"nothing", {}, SaleRefund::kNothingChosen},
        {"more than sold", {{lines[0], 4}}, SaleRefund::kTooMany},
        {"more than sold, twice named", {{lines[1], 1}, {lines[1], 1}}, SaleRefund::kTooMany},
        {"no units", {{lines[0], 0}}, SaleRefund::kTooMany},
        {"a line of another sale", {{lineIds(other)[0], 1}}, SaleRefund::kLineNotFound},
    };
    for (const Case& c : cases) {
        const auto result = refundLines(sale, c.parts);
        ASSERT_TRUE(result.isFailure()) << c.name;
        EXPECT_EQ(result.error().message, QString::fromLatin1(c.message)) << c.name;
    }
    const auto missing = refundLines(QStringLiteral("no-such-sale"), {{lines[0], 1}});
    ASSERT_TRUE(missing.isFailure());
    EXPECT_EQ(missing.error().message, QString::fromLatin1(SaleRefund::kNotFound));
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(findings(), QStringList());
}

}  // namespace
