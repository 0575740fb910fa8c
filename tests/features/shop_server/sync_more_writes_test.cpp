#include "core/database/database_service.h"
#include "core/database/tax_journal.h"
#include "core/state/effective_settings.h"
#include "features/labels/data/datasources/in_store_codes.h"
#include "features/product/data/datasources/product_local_datasource.h"
#include "features/sale_history/data/datasources/sale_history_datasource.h"
#include "features/sale_history/data/datasources/sale_refund.h"
#include "features/shifts/data/datasources/shift_datasource.h"
#include "features/shifts/data/datasources/shift_ledger.h"
#include "features/shop_server/data/sync/sync_engine.h"
#include "shop_fixture.h"
#include "support/test_env.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using shop_fixture::expectConverged;
using shop_fixture::Shop;
using shop_fixture::syncEveryTill;
using shop_fixture::Till;
using shop_server::SyncEngine;

namespace {

// The reasons the till's sale details show: "number:reason/credit note+…" by sale number.
std::string refundReasonsShown(Till& till) {
    const sale_history::SalesPageQuery query;
    const auto page = TestEnv::wait(SaleHistoryDatasource(till.shared()).getSalesPage(query, false));
    if (!page.isSuccess()) return "failed: " + page.error().message.toStdString();
    QStringList shown;
    for (const SaleModel& sale : page.data().sales) {
        QStringList notes;
        for (const SaleRefundNote& note : sale.refundNotes) notes << note.reason + QLatin1Char('/') + note.creditNote;
        shown << sale.number + QLatin1Char(':') + notes.join(QLatin1Char('+'));
    }
    shown.sort();
    return shown.join(QLatin1Char(',')).toStdString();
}

template <typename T>
T succeeded(QFuture<ApiResult<T>> future) {
    const auto result = TestEnv::wait(std::move(future));
    EXPECT_TRUE(result.isSuccess()) << result.error().message.toStdString();
    return result.isSuccess() ? result.data() : T{};
}
template <typename T>
T succeeded(QCoro::Task<ApiResult<T>> task) {
    const auto result = TestEnv::wait(std::move(task));
    EXPECT_TRUE(result.isSuccess()) << result.error().message.toStdString();
    return result.isSuccess() ? result.data() : T{};
}

// Every shift the till holds, with what it recorded, keyed as every till keys them.
std::string shiftRowsOf(Till& till) {
    return till.text(
        "SELECT group_concat(line, '|') FROM (SELECT s.till_id || ' ' || s.opened_at || ' ' || s.opened_by || ' ' || "
        "s.opening_float || ' ' || COALESCE(s.closed_at, '-') || ' ' || COALESCE(s.closed_by, '-') || ' ' || "
        "s.closed_by_admin || ' ' || COALESCE(s.counted_cash, '-') || ' ' || COALESCE(s.expected_cash, '-') || ' ' || "
        "COALESCE(s.close_note, '-') || ' m:' || (SELECT COALESCE(group_concat(kind || '=' || amount || '=' || "
        "reason, ';'), '') FROM (SELECT * FROM shift_cash_movements WHERE shift_id = s.id ORDER BY id)) || "
        "' s:' || (SELECT count(*) FROM shift_sales WHERE shift_id = s.id) || ' r:' || (SELECT "
        "COALESCE(group_concat(amount, ';'), '') FROM shift_refunds WHERE shift_id = s.id) || ' z:' || "
        "COALESCE((SELECT number || '=' || figures || '=' || length(document) FROM z_reports WHERE shift_id = s.id), "
        "'-') AS line FROM shifts s ORDER BY s.id)");
}

void writeOnTill(Till& till, std::function<void(SQLite::Database&)> work) {
    TestEnv::wait(till.service().run(std::move(work)));
}

}  // namespace

// The in-store codes the label dialog gives are catalogue changes: they reach the other till
// and the server with the product's event.
TEST(SyncMoreWrites, InStoreCodesReachTheOtherTills) {
    Shop shop;
    Till a("till-a", "T1");
    Till b("till-b", "T2");
    const auto given = TestEnv::wait(
        ProductLocalDatasource(a.shared())
            .assignBarcodes({QStringLiteral("tea"), QStringLiteral("cake")}, &labels::InStoreCodes::next));
    ASSERT_TRUE(given.isSuccess());
    ASSERT_EQ(given.data().size(), 2);
    EXPECT_EQ(a.scalar("SELECT count(*) FROM outbox_events WHERE kind = 'product.upsert'"), 2);
    syncEveryTill(shop, {&a, &b});

    for (Till* till : {&a, &b}) {
        SCOPED_TRACE(till->code);
        EXPECT_EQ(till->text("SELECT group_concat(id || '=' || barcode, ',') FROM "
                             "(SELECT id, barcode FROM products WHERE barcode IS NOT NULL ORDER BY id)"),
                  "cake=" + given.data().value(QStringLiteral("cake")).toStdString() +
                      ",tea=" + given.data().value(QStringLiteral("tea")).toStdString());
    }
    EXPECT_EQ(shop.text("SELECT state->'product'->>'barcode' FROM ambrel.entity_states WHERE uid = 'tea'"),
              given.data().value(QStringLiteral("tea")).toStdString());
    expectConverged(shop, {&a, &b}, 2);
}

// A refund's reason is kept with the refund on every till: a part refund's and a whole
// refund's, given on either till, each shown in the sale's details everywhere.
TEST(SyncMoreWrites, RefundReasonsTravelWithTheirRefunds) {
    Shop shop;
    Till a("till-a", "T1");
    Till b("till-b", "T2");
    a.move("tea", "-4");
    a.move("cake", "-2");
    syncEveryTill(shop, {&a, &b});
    const std::string first = a.text("SELECT id FROM sales WHERE number = 'T1-000001'");
    const std::string second = a.text("SELECT id FROM sales WHERE number = 'T1-000002'");
    const std::string line = a.text("SELECT id FROM sale_items WHERE product_id = 'tea'");

    writeOnTill(a, [&](SQLite::Database& db) {
        SaleRefund::refundLines(db, first, {{line, 1}}, "2026-12-17 11:00:00", QStringLiteral("Broken lid"));
    });
    writeOnTill(a, [&](SQLite::Database& db) { SaleRefund::refund(db, second, {}, QStringLiteral("Wrong size")); });
    syncEveryTill(shop, {&a, &b});
    writeOnTill(b, [&](SQLite::Database& db) {
        SaleRefund::refundLines(db, first, {{line, 1}}, "2026-12-17 12:00:00", QStringLiteral("Changed mind"));
    });
    syncEveryTill(shop, {&a, &b});

    for (Till* till : {&a, &b}) {
        SCOPED_TRACE(till->code);
        EXPECT_EQ(refundReasonsShown(*till), "T1-000001:Broken lid/+Changed mind/,T1-000002:Wrong size/");
        EXPECT_EQ(till->scalar("SELECT count(*) FROM refund_reasons"), 3) << "each reason once";
    }
    expectConverged(shop, {&a, &b}, 5);
}

// Each till's shifts reach the other tills as that till's: opened, cash paid in and out, the
// drawer opened by hand, the sales and refunds it counted, the close and its Z report as
// issued. On the other till they stay apart from its own open shift, whose panel and report
// count only its own rows.
TEST(SyncMoreWrites, ShiftsReachTheOtherTillsAsThatTillsShifts) {
    Shop shop;
    Till a("till-a", "T1");
    Till b("till-b", "T2");
    shifts::ShiftDatasource shiftsA(a.shared());
    shifts::ShiftDatasource shiftsB(b.shared());

    const shifts::Shift first = succeeded(shiftsA.open(100, QStringLiteral("Mona")));
    succeeded(shiftsB.open(50, QStringLiteral("Omar")));
    syncEveryTill(shop, {&a, &b});
    succeeded(
        shiftsA.recordMovement(shifts::MovementKind::paidIn, 20, QStringLiteral("Change"), QStringLiteral("Mona")));
    a.move("tea", "-4");
    EXPECT_TRUE(succeeded(shiftsA.recordDrawerOpened(QStringLiteral("Wrong change"), QStringLiteral("Mona"))));
    const std::string sold = a.text("SELECT id FROM sales");
    const std::string soldLine = a.text("SELECT id FROM sale_items");
    writeOnTill(a, [&](SQLite::Database& db) {
        SaleRefund::refundLines(db, sold, {{soldLine, 1}}, "2026-12-17 11:00:00");
    });
    succeeded(shiftsA.recordMovement(shifts::MovementKind::paidOut, 5, QStringLiteral("Milk"), QStringLiteral("Mona")));
    b.move("cake", "-1");
    syncEveryTill(shop, {&a, &b});
    shifts::ShiftCount count;
    count.countedCash = 121;
    count.note = QStringLiteral("One short");
    const shifts::ZReport report = succeeded(shiftsA.close(first.id, count, QStringLiteral("Mona"), false));
    const shifts::Shift second = succeeded(shiftsA.open(10, QStringLiteral("Sara")));
    const shifts::ZReport byAdmin =
        succeeded(shiftsA.close(second.id, shifts::ShiftCount{}, QStringLiteral("admin"), true));
    syncEveryTill(shop, {&a, &b});

    EXPECT_EQ(a.text("SELECT group_concat(kind, ',') FROM (SELECT kind FROM outbox_events WHERE kind LIKE 'shift.%' "
                     "ORDER BY till_seq)"),
              "shift.open,shift.paid_in,shift.drawer_opened,shift.paid_out,shift.close,shift.open,shift.admin_close");
    EXPECT_EQ(shiftRowsOf(b), shiftRowsOf(a));
    EXPECT_EQ(b.scalar("SELECT count(*) FROM shifts"), 3);
    EXPECT_EQ(b.text("SELECT group_concat(number, ',') FROM (SELECT number FROM z_reports WHERE till_id = 'till-a' "
                     "ORDER BY number)"),
              std::to_string(report.number) + "," + std::to_string(byAdmin.number));

    // Each till's own shift is the one open there, counting its own rows alone.
    const auto openB = succeeded(shiftsB.current());
    ASSERT_TRUE(openB.has_value());
    EXPECT_EQ(openB->shift.openedBy, QStringLiteral("Omar"));
    EXPECT_EQ(openB->figures.salesCount, 1);
    EXPECT_EQ(openB->figures.paidIn, 0);
    EXPECT_FALSE(succeeded(shiftsA.current()).has_value()) << "B's open shift is not A's";
    const auto recentB = succeeded(shiftsB.recentShifts(10));
    ASSERT_EQ(recentB.size(), 1u);
    EXPECT_EQ(recentB.front().tillId, QStringLiteral("till-b"));
    EXPECT_EQ(succeeded(shiftsA.recentShifts(10)).size(), 2u);
    // Another till's closed shift is read there as it was issued.
    const auto issued = succeeded(shiftsB.zReport(first.id));
    ASSERT_TRUE(issued.has_value());
    EXPECT_EQ(issued->figures, report.figures);
    EXPECT_EQ(issued->document, report.document);

    // A till's shift closing after the other till's events arrived: its Z report is its own.
    shifts::ShiftCount countB;
    countB.countedCash = 52;
    const shifts::ZReport closedB = succeeded(shiftsB.close(openB->shift.id, countB, QStringLiteral("Omar"), false));
    EXPECT_EQ(closedB.number, 1);
    EXPECT_EQ(closedB.figures.salesCount, 1);
    syncEveryTill(shop, {&a, &b});
    EXPECT_EQ(shiftRowsOf(a), shiftRowsOf(b));
    expectConverged(shop, {&a, &b}, 12);
}

// The server keeps each till's highest numbers as its events arrive (its own documents', not
// the other tills' its states name), and a till restored from an older copy, its counters'
// copy beside the file lost too, numbers on past them before anything comes back.
TEST(SyncMoreWrites, ARestoredTillNumbersOnFromTheServersHighestNumbers) {
    Shop shop;
    Till a("till-a", "T1");
    Till b("till-b", "T2");
    QTemporaryDir dir;
    const QString backup = dir.filePath(QStringLiteral("backup.db"));
    a.backupTo(backup);
    a.move("tea", "10");
    a.move("tea", "-3");
    a.move("tea", "-2");
    syncEveryTill(shop, {&a, &b});
    const std::string first = a.text("SELECT id FROM sales WHERE number = 'T1-000001'");
    const std::string second = a.text("SELECT id FROM sales WHERE number = 'T1-000002'");
    const std::string line = a.text("SELECT id FROM sale_items WHERE sale_id = '" + first + "'");
    writeOnTill(b, [&](SQLite::Database& db) {  // another till's refund in the states of A's next ones
        SaleRefund::refundLines(db, first, {{line, 1}}, "2026-12-17 10:00:00");
    });
    syncEveryTill(shop, {&a, &b});
    writeOnTill(a, [&](SQLite::Database& db) {
        SaleRefund::refundLines(db, first, {{line, 1}}, "2026-12-17 11:00:00");
    });
    writeOnTill(a, [&](SQLite::Database& db) { SaleRefund::refund(db, second); });
    syncEveryTill(shop, {&a, &b});
    EXPECT_EQ(shop.text("SELECT string_agg(t.till_code || '/' || n.entity || '=' || n.highest, ',' ORDER BY "
                        "t.till_code, n.entity) FROM ambrel.till_numbers n JOIN ambrel.tills t USING (till_id)"),
              "T1/refund=2,T1/sale=2,T1/stock_receipt=1,T2/refund=1");

    a.restoreFrom(backup);
    ASSERT_TRUE(QFile::remove(a.path() + QStringLiteral(".till-counters")));
    auto server = shop.connect();
    SyncEngine(a.runner(), a.applier()).catchUpNumbers(*server);
    ASSERT_EQ(a.scalar("SELECT count(*) FROM sales"), 0) << "nothing came back yet";
    a.move("tea", "5");
    a.move("cake", "-1");
    const std::string third = a.text("SELECT id FROM sales");
    writeOnTill(a, [&](SQLite::Database& db) { SaleRefund::refund(db, third); });
    EXPECT_EQ(a.text("SELECT number || ' ' || refund_number FROM sales"), "T1-000003 T1-000003");
    EXPECT_EQ(a.text("SELECT number FROM stock_entries"), "T1-000002");
    EXPECT_EQ(a.scalar("SELECT min(till_seq) FROM outbox_events"), 6);

    syncEveryTill(shop, {&a, &b});
    EXPECT_EQ(a.text("SELECT group_concat(number, ',') FROM (SELECT number FROM sales ORDER BY number)"),
              "T1-000001,T1-000002,T1-000003");
    expectConverged(shop, {&a, &b}, 9);
}

// The tax invoices, credit notes and e-receipts a till issues reach the server as events of
// their own, each as its journal holds it; the other tills keep them out of their own
// journals, whose chains stay theirs.
TEST(SyncMoreWrites, IssuedDocumentsReachTheServerAndStayOutOfOtherTillsJournals) {
    const EffectiveSettingsValues before = EffectiveSettings::current();
    EffectiveSettingsValues issuing = before;
    issuing.issueTaxInvoices = true;
    issuing.sellerNameArabic = QStringLiteral("مؤسسة النور للتجارة");
    issuing.sellerNameEnglish = QStringLiteral("Al Noor Trading");
    issuing.vatNumber = QStringLiteral("310122393500003");
    issuing.sellerAddress = QStringLiteral("King Fahd Road, Riyadh");
    issuing.currencyCode = QStringLiteral("EGP");
    issuing.etaRin = QStringLiteral("123456789");
    issuing.etaBranchCode = QStringLiteral("0");
    EffectiveSettings::instance().set(issuing);
    struct Restore {
        EffectiveSettingsValues values;
        ~Restore() { EffectiveSettings::instance().set(values); }
    } restore{before};

    Shop shop;
    Till a("till-a", "T1");
    Till b("till-b", "T2");
    a.move("tea", "-2");
    const std::string sale = a.text("SELECT id FROM sales");
    writeOnTill(a, [&](SQLite::Database& db) { SaleRefund::refund(db, sale, {}, QStringLiteral("Damaged")); });
    EXPECT_EQ(b.scalar("SELECT count(*) FROM tax_documents WHERE kind <> 'restore'"), 0);
    b.move("cake", "-1");  // B's own invoice, numbered in B's own chain
    syncEveryTill(shop, {&a, &b});

    EXPECT_EQ(shop.text("SELECT string_agg(kind, ',' ORDER BY server_seq) FROM ambrel.events WHERE till_id = 'till-a'"),
              "sale.upsert,tax_document.issue,e_receipt.issue,refund.upsert,tax_document.issue");
    EXPECT_EQ(shop.text("SELECT string_agg(state->>'kind' || ' ' || (state->>'number') || ' ' || (state->>'hash'), ',' "
                        "ORDER BY (state->>'sequence')::INT) FROM ambrel.entity_states WHERE entity = 'tax_document' "
                        "AND state->>'till_code' = 'T1'"),
              a.text("SELECT group_concat(kind || ' ' || number || ' ' || hash, ',') FROM (SELECT * FROM "
                     "tax_documents WHERE kind <> 'restore' ORDER BY sequence)"));
    EXPECT_EQ(shop.text("SELECT state->>'body' FROM ambrel.entity_states WHERE entity = 'e_receipt' AND "
                        "state->>'sale_id' = '" +
                        sale + "'"),
              a.text("SELECT body FROM eta_receipts"));
    const std::string note = a.text("SELECT credit_note FROM refund_reasons");
    EXPECT_FALSE(note.empty());
    for (Till* till : {&a, &b}) {
        SCOPED_TRACE(till->code);
        EXPECT_EQ(till->scalar("SELECT count(*) FROM tax_documents WHERE kind = 'invoice'"), 1) << "its own alone";
        EXPECT_EQ(till->scalar("SELECT count(*) FROM eta_receipts"), 1);
        const QStringList findings =
            TestEnv::wait(till->service().run([](SQLite::Database& db) { return TaxJournal::findings(db); }));
        EXPECT_TRUE(findings.isEmpty()) << findings.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(till->text("SELECT reason || ' ' || credit_note FROM refund_reasons"), "Damaged " + note);
    }
    expectConverged(shop, {&a, &b}, 8);
}

// The shifts a till kept before its writes left events go to the shop with its other rows at
// its first sync, and reach the other tills as that till's, with what they counted.
TEST(SyncMoreWrites, ShiftsKeptBeforeJoiningGoWithTheTillsRows) {
    Shop shop;
    Till a("till-a", "T1", Till::Start::ownRows);
    writeOnTill(a, [](SQLite::Database& db) {
        db.exec(R"sql(
INSERT INTO units (name, symbol) VALUES ('Piece', 'pc');
INSERT INTO categories (name) VALUES ('Drinks');
INSERT INTO products (id, name, sku, category_id, unit_id, cost_price, selling_price, current_stock, created_at,
    updated_at) SELECT 'old-tea', 'Old tea', 'OT', c.id, u.id, 1, 2, 4, '2025-01-02 09:00:00',
    '2025-01-02 09:00:00' FROM categories c, units u;
INSERT INTO sales (id, total_items, total_quantity, subtotal, total_amount, created_at, updated_at, payment_method,
    cashier_name, status, number, till_id) SELECT 's-old', 1, 1, 2, 2, '2025-02-01 10:00:00',
    '2025-02-01 10:00:00', 'cash', 'Mona', 'completed', 'T1-000001', till_id FROM till;
INSERT INTO sale_items (id, sale_id, product_id, quantity, selling_price, total, cost_price_at_sale)
    VALUES ('si-old', 's-old', 'old-tea', 1, 2, 2, 1);
INSERT INTO sale_payments (id, sale_id, method, amount) VALUES ('sp-old', 's-old', 'cash', 2);
INSERT INTO shifts (id, till_id, opened_at, opened_by, opening_float)
    SELECT 'sh-old', till_id, '2025-02-01 09:00:00', 'Mona', 100 FROM till;
INSERT INTO shift_sales (sale_id, shift_id) VALUES ('s-old', 'sh-old');
INSERT INTO shift_cash_movements (id, shift_id, kind, amount, reason, created_by, created_at)
    VALUES ('mv-old', 'sh-old', 'paid_out', 5, 'Milk', 'Mona', '2025-02-01 11:00:00');
UPDATE shifts SET closed_at = '2025-02-01 18:00:00', closed_by = 'Mona', counted_cash = 97, expected_cash = 97,
    difference = 0 WHERE id = 'sh-old';
INSERT INTO z_reports (shift_id, till_id, number, issued_at, figures, document)
    SELECT 'sh-old', till_id, 1, '2025-02-01 18:00:00', '{}', '[]' FROM till;
INSERT INTO shifts (id, till_id, opened_at, opened_by, opening_float)
    SELECT 'sh-open', till_id, '2025-02-02 09:00:00', 'Omar', 50 FROM till;
)sql");
    });
    Till b("till-b", "T2", Till::Start::ownRows);
    syncEveryTill(shop, {&a, &b});

    EXPECT_EQ(shop.scalar("SELECT count(*) FROM ambrel.events WHERE kind = 'shift.upsert'"), 2);
    EXPECT_EQ(b.text("SELECT group_concat(id || ' ' || till_id || ' ' || COALESCE(closed_at, 'open'), ',') FROM "
                     "(SELECT * FROM shifts ORDER BY id)"),
              "sh-old till-a 2025-02-01 18:00:00,sh-open till-a open");
    EXPECT_EQ(shiftRowsOf(b), shiftRowsOf(a));
    EXPECT_FALSE(succeeded(shifts::ShiftDatasource(b.shared()).current()).has_value())
        << "another till's open shift is not this till's";
    expectConverged(shop, {&a, &b});
}
