/*
 * Checks that the consistency check reports a document number held by two rows of the same series.
 * Each case gets a fresh database with one supplier and one numbered sale, adds its own rows in
 * SQL, runs the check through the database service and compares the findings about repeated
 * numbers with the exact text expected.
 */
#include "core/database/consistency_check.h"
#include "support/test_database.h"
#include "support/test_env.h"

#include <SQLiteCpp/Database.h>

#include <QStringList>

#include <gtest/gtest.h>

#include <string>

namespace {

// One sale of the till, as its write leaves it.
const char* const kSale = "INSERT INTO sales (id, subtotal, total_amount, created_at, payment_method, status, number) "
                          "VALUES ('s1', 5, 5, '2026-03-01 10:00:00', 'cash', 'completed', 'T1-000001');";

// Other kinds of finding are left out, so the sparse rows of a case may give rise to them without
// failing the test. The list is filled by reference inside the task, which is finished when wait
// returns.
QStringList repeated(TestDatabase& db) {
    QStringList found;
    TestEnv::wait(db.service().run([&found](SQLite::Database& file) {
        for (const QString& finding : ConsistencyCheck::findings(file))
            if (finding.startsWith(QStringLiteral("number used twice"))) found << finding;
    }));
    return found;
}

}  // namespace

// Every kind of document number a till gives once, found when two rows hold it, with both rows
// named; one number of each of two series is no repeat.
TEST(RepeatedNumbers, TheCheckNamesEveryNumberTwoRowsHold) {
    // A null finding means that no repeat may be reported: in the first case a stock receipt has
    // the number T1-000001 of sale s1, but receipts and sales are counted apart. Whole and part
    // refunds share one series although they are stored in two tables, so T1-000004 in both is a
    // repeat.
    const struct {
        const char* what;
        const char* rows;
        const char* finding;
    } cases[] = {
        {"none", "INSERT INTO stock_entries (id, supplier_id, number) VALUES ('r1', 'sup', 'T1-000001')", nullptr},
        {"sales",
         "INSERT INTO sales (id, subtotal, total_amount, created_at, payment_method, status, number) VALUES "
         "('s2', 5, 5, '2026-03-02 10:00:00', 'cash', 'completed', 'T1-000001')",
         "number used twice: sale number T1-000001 is held by sale s1, sale s2"},
        {"a whole and a part refund",
         "UPDATE sales SET status = 'refunded', refund_number = 'T1-000004';"
         "INSERT INTO sale_refunds (id, sale_id, created_at, number) VALUES ('p1', 's1', '2026-03-01 11:00:00', "
         "'T1-000004')",
         "number used twice: refund number T1-000004 is held by part refund p1 of sale s1, whole refund of sale s1"},
        {"stock receipts",
         "INSERT INTO stock_entries (id, supplier_id, number) VALUES ('r1', 'sup', 'T1-000002'), "
         "('r2', 'sup', 'T1-000002')",
         "number used twice: receipt number T1-000002 is held by stock receipt r1, stock receipt r2"},
        {"adjustments",
         "INSERT INTO stock_adjustments (id, reason, status, number) VALUES ('a1', 'count', 'completed', 'T1-000003'), "
         "('a2', 'count', 'completed', 'T1-000003')",
         "number used twice: adjustment number T1-000003 is held by adjustment a1, adjustment a2"},
        {"purchase orders",
         "INSERT INTO purchase_orders (id, number, supplier_id, created_at, updated_at) VALUES "
         "('o1', 'T2-000009', 'sup', '2026-03-01', '2026-03-01'), ('o2', 'T2-000009', 'sup', '2026-03-01', "
         "'2026-03-01')",
         "number used twice: purchase-order number T2-000009 is held by purchase order o1, purchase order o2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestDatabase db;
        db.exec("INSERT INTO suppliers (id, company_name, phone, created_at, updated_at) VALUES "
                "('sup', 'Wholesale', '0100', '2026-03-01', '2026-03-01');" +
                std::string(kSale));
        db.exec(c.rows);
        const QStringList found = repeated(db);
        if (!c.finding) {
            EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
            continue;
        }
        // The whole list is compared, so a second report of the same repeat would fail as well.
        EXPECT_EQ(found, QStringList{QString::fromUtf8(c.finding)});
    }
}
