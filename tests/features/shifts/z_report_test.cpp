// The Z report's numbers across a restore and a close that never committed, its totals, the
// guards that keep a closed shift's sales as its report counted them, and the check that
// compares every report with its shift's rows.

#include "shift_fixture.h"

#include "core/database/consistency_check.h"
#include "core/localization/localization.h"
#include "features/shifts/data/models/z_report_text.h"

#include <SQLiteCpp/Transaction.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace shifts;

namespace {

class ZReportTest : public ShiftFixture {
protected:
    // A sale of `quantity` units at `cents` each with VAT at `rate` percent on top; answers
    // its id.
    QString sellTaxed(qint64 cents, int quantity, int rate, const SalePayment& payment) {
        CartModel cart;
        cart.id = newCartId();
        cart.createdAt = QDateTime::currentDateTime();
        auto product = std::make_shared<PosProduct>();
        product->productId = QStringLiteral("p");
        product->name = QStringLiteral("Tea");
        product->sellingPrice = double(cents) / 100;
        product->costPrice = 1;
        cart.items.push_back(CartItemModel{newCartId(), product, QString(), double(quantity)});
        cart.totals = SaleCalculator::calculate({{double(cents) / 100, double(quantity)}}, true, rate, false, 2);
        const auto written = TestEnv::wait(pos->completeSale(cart, payment, QStringLiteral("Mona")));
        EXPECT_TRUE(written.isSuccess()) << (written.isFailure() ? written.error().message.toStdString() : "");
        return cart.id;
    }

    qint64 closeShift(double counted = 0) {
        const Shift shift = open(0);
        const auto closed = close(shift.id, counted);
        EXPECT_TRUE(closed.isSuccess()) << (closed.isFailure() ? closed.error().message.toStdString() : "");
        return closed.isSuccess() ? closed.data().number : -1;
    }

    QStringList findings() {
        return TestEnv::wait(
            database.service().run([](SQLite::Database& db) { return ConsistencyCheck::findings(db); }));
    }
};

}  // namespace

// A close that reserved its number but never committed (a crash) leaves no gap, and an older
// copy of the file put back after two more closes carries on past the numbers it lost.
TEST_F(ZReportTest, ACrashLeavesNoGapAndARestoreNeverIssuesAZNumberAgain) {
    EXPECT_EQ(closeShift(), 1);
    // Closed in a transaction that rolls back, as a process killed before its commit leaves it.
    const Shift shift = open(0);
    const qint64 reserved = TestEnv::wait(database.service().run([id = shift.id](SQLite::Database& db) {
        SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
        ShiftCount count;
        count.countedCash = 0;
        const ZReportData drafted =
            ShiftLedger::closingData(db, id, count, QStringLiteral("Mona"), QDateTime::currentDateTime(), false, 2);
        return ShiftLedger::close(db, drafted, QJsonArray()).number;
    }));
    EXPECT_EQ(reserved, 2);
    ASSERT_EQ(database.scalar("SELECT closed_at IS NULL FROM shifts WHERE id = '" + shift.id.toStdString() + "'"), "1");
    const auto closed = close(shift.id, 0);
    ASSERT_TRUE(closed.isSuccess()) << closed.error().message.toStdString();
    EXPECT_EQ(closed.data().number, 2);
    EXPECT_EQ(closed.data().numberText, QStringLiteral("T1-Z-000002"));

    QTemporaryDir backups;
    const QString backup = backups.filePath(QStringLiteral("backup.db"));
    database.exec("VACUUM INTO '" + backup.toStdString() + "'");
    EXPECT_EQ(closeShift(), 3);
    EXPECT_EQ(closeShift(), 4);

    TestEnv::wait(database.service().close());
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(database.path() + QLatin1String(suffix));
    ASSERT_TRUE(QFile::copy(backup, database.path()));
    TestEnv::wait(database.service().reopen());
    ASSERT_EQ(database.scalar("SELECT MAX(number) FROM z_reports"), "2");
    EXPECT_EQ(closeShift(), 5);
    // Opened again, the file and the numbers kept beside it agree.
    TestEnv::wait(database.service().reopen());
    EXPECT_EQ(closeShift(), 6);
    EXPECT_EQ(database.scalar("SELECT group_concat(number, ',') FROM (SELECT number FROM z_reports ORDER BY number)"),
              "1,2,5,6");
}

// A report whose lines were written before a sale came in is not issued: its figures would not
// be the shift's. The close reads the shift again.
TEST_F(ZReportTest, AReportWrittenBeforeASaleCameInIsNotIssued) {
    const Shift shift = open(0);
    sell(3, 1, SalePayment::card());
    ShiftCount count;
    count.countedCash = 0;
    const auto draft = [&] {
        return TestEnv::wait(database.service().run([id = shift.id, count](SQLite::Database& db) {
            return ShiftLedger::closingData(db, id, count, QStringLiteral("Mona"), QDateTime::currentDateTime(), false,
                                            2);
        }));
    };
    const ZReportData drafted = draft();
    sell(2, 1, SalePayment::card());
    const QString refusal = TestEnv::wait(database.service().run([drafted](SQLite::Database& db) {
        SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
        try {
            ShiftLedger::close(db, drafted, QJsonArray());
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    }));
    EXPECT_EQ(refusal, QString::fromLatin1(ShiftLedger::kChangedWhileClosing));
    EXPECT_EQ(database.count("z_reports"), 0);

    const auto closed = close(shift.id, 0);
    ASSERT_TRUE(closed.isSuccess()) << closed.error().message.toStdString();
    EXPECT_EQ(closed.data().number, 1);
    EXPECT_EQ(closed.data().figures.salesCount, 2);
    EXPECT_EQ(closed.data().figures.salesAmount, 500);
}

// The total of the sales and their VAT as the test adds them up in cents from the prices it
// sold at: each line's VAT rounded half away from zero, a part refund given later in the shift
// still counted in what was sold, a sale of the shift before refunded whole not counted here.
TEST_F(ZReportTest, TheZAddsUpTheShiftsSalesAndTheirVatToTheCent) {
    const Shift first = open(0);
    const QString earlier = sellTaxed(999, 1, 15, SalePayment::card());
    ASSERT_TRUE(close(first.id, 0).isSuccess());

    struct Line {
        qint64 cents;
        int quantity;
        int rate;
    };
    const Line lines[] = {{335, 3, 15}, {1999, 1, 14}, {5, 7, 15}, {12345, 2, 5}, {1, 1, 15}};
    const Shift shift = open(20);
    qint64 total = 0, vat = 0;
    std::vector<QString> sold;
    for (const Line& line : lines) {
        const qint64 net = line.cents * line.quantity;
        const qint64 tax = (net * line.rate + 50) / 100;  // half away from zero, all positive
        total += net + tax;
        vat += tax;
        const double amount = double(net + tax) / 100;
        sold.push_back(sellTaxed(line.cents, line.quantity, line.rate, SalePayment::cash(amount, amount + 1)));
    }
    refundUnits(sold[0], 1);
    refundWhole(earlier);

    const auto closed = close(shift.id, 20);
    ASSERT_TRUE(closed.isSuccess()) << closed.error().message.toStdString();
    const ShiftFigures& figures = closed.data().figures;
    EXPECT_EQ(figures.salesCount, 5);
    EXPECT_EQ(total, 29401);
    EXPECT_EQ(vat, 1671);
    EXPECT_EQ(figures.salesAmount, total);
    EXPECT_EQ(figures.vatAmount, vat);
    EXPECT_EQ(figures.refundsCount, 2);

    // On the report as it prints, and the same read back.
    const QString document = QString::fromUtf8(QJsonDocument(closed.data().document).toJson());
    EXPECT_TRUE(document.contains(trKey("shifts.x.salesAmount"))) << document.toStdString();
    EXPECT_TRUE(document.contains(trKey("shifts.x.vatAmount")));
    const auto stored = TestEnv::wait(book->zReport(shift.id));
    ASSERT_TRUE(stored.isSuccess() && stored.data());
    EXPECT_EQ(stored.data()->figures, figures);
    EXPECT_EQ(findings(), QStringList());
}

// Once its shift closed, a sale stays in it and keeps what it was paid with; a refund of it is a
// row of its own, and the same payments written again (as another till's event brings them)
// change nothing and pass.
TEST_F(ZReportTest, AClosedShiftsSalesAndTheirPaymentsCannotBeChanged) {
    const Shift shift = open(10);
    const QString sale = sellTaxed(1000, 2, 15, SalePayment::split(10, 13));
    const QString other = sellTaxed(500, 1, 15, SalePayment::card());
    ASSERT_TRUE(close(shift.id, 20).isSuccess());
    const std::string id = sale.toStdString();
    const std::string before = database.scalar(
        "SELECT group_concat(id || method || amount || COALESCE(tendered, '-'), ',') FROM sale_payments");

    const std::string refused[] = {
        "DELETE FROM shift_sales WHERE sale_id = '" + id + "'",
        "DELETE FROM shift_sales",
        "UPDATE shift_sales SET sale_id = 'moved' WHERE sale_id = '" + id + "'",
        "UPDATE sale_payments SET amount = amount + 1 WHERE sale_id = '" + id + "' AND method = 'cash'",
        "UPDATE sale_payments SET method = 'card' WHERE sale_id = '" + id + "' AND method = 'cash'",
        "UPDATE sale_payments SET sale_id = 'moved' WHERE sale_id = '" + id + "'",
        "UPDATE sale_payments SET tendered = 100 WHERE sale_id = '" + id + "' AND method = 'cash'",
        "DELETE FROM sale_payments WHERE sale_id = '" + id + "'",
        "DELETE FROM sale_payments",
        "DELETE FROM sales WHERE id = '" + other.toStdString() + "'",
    };
    for (const std::string& sql : refused) EXPECT_THROW(database.exec(sql), SQLite::Exception) << sql;
    EXPECT_EQ(database.scalar("SELECT group_concat(id || method || amount || COALESCE(tendered, '-'), ',') "
                              "FROM sale_payments"),
              before);
    EXPECT_EQ(database.count("shift_sales"), 2);

    // The same rows written again, as the sync writes a sale it already holds.
    database.exec("INSERT INTO sale_payments (id, sale_id, method, amount, tendered) SELECT id, sale_id, method, "
                  "amount, tendered FROM sale_payments WHERE true ON CONFLICT(id) DO UPDATE SET sale_id = "
                  "excluded.sale_id, method = excluded.method, amount = excluded.amount, tendered = excluded.tendered");

    // Refunds of the closed shift's sales, in the next shift: a part, then the rest.
    const Shift next = open(0);
    refundUnits(sale, 1);
    refundWhole(sale);
    refundWhole(other);
    EXPECT_EQ(database.scalar("SELECT status FROM sales WHERE id = '" + id + "'"), "refunded");
    EXPECT_EQ(database.scalar("SELECT group_concat(id || method || amount || COALESCE(tendered, '-'), ',') "
                              "FROM sale_payments"),
              before);
    EXPECT_EQ(current().figures.refundsCount, 3);
    ASSERT_TRUE(close(next.id, 0).isSuccess());
    EXPECT_EQ(findings(), QStringList());
}

// The check names a report whose figures, or whose shift's rows, were changed behind the
// guards' back; each change is undone before the next.
TEST_F(ZReportTest, TheCheckFindsAZReportThatNoLongerMatchesItsShift) {
    const Shift shift = open(10);
    const QString sale = sellTaxed(1000, 2, 15, SalePayment::split(10, 13));
    sellTaxed(500, 1, 15, SalePayment::card());
    ASSERT_TRUE(close(shift.id, 20).isSuccess());
    ASSERT_EQ(findings(), QStringList());
    const std::string id = sale.toStdString();
    const std::string report = "Z report 1 of till '" + database.scalar("SELECT till_id FROM z_reports") + "' (shift " +
                               shift.id.toStdString() + "): ";

    struct Edit {
        const char* name;
        std::string sql;
        std::string finding;
    };
    const std::string editZ = "DROP TRIGGER z_reports_never_change; UPDATE z_reports SET figures = ";
    const Edit edits[] = {
        {"the report's count", editZ + "json_set(figures, '$.salesCount', 3)",
         "the sales' count is 3 in the report, 2 in the shift's rows"},
        {"the report's amount", editZ + "json_set(figures, '$.salesAmount', 2874)",
         "the sales' amount in smallest units is 2874 in the report, 2875 in the shift's rows"},
        {"the report's VAT", editZ + "json_set(figures, '$.vatAmount', 374)",
         "the sales' VAT in smallest units is 374 in the report, 375 in the shift's rows"},
        {"a sale's tax", "UPDATE sales SET tax_amount = 2, total_amount = 22 WHERE id = '" + id + "'",
         "the sales' VAT in smallest units is 375 in the report, 275 in the shift's rows"},
        {"a payment",
         "DROP TRIGGER sale_payments_closed_stay; UPDATE sale_payments SET amount = 9 WHERE sale_id = '" + id +
             "' AND method = 'cash'",
         "the cash sales in smallest units is 1000 in the report, 900 in the shift's rows"},
        {"a sale taken out",
         "DROP TRIGGER shift_sales_closed_stay; DELETE FROM shift_sales WHERE sale_id = '" + id + "'",
         "the sales' count is 2 in the report, 1 in the shift's rows"},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        const QStringList found = TestEnv::wait(database.service().run([sql = edit.sql](SQLite::Database& db) {
            db.exec("SAVEPOINT edit");
            db.exec(sql);
            QStringList lines = ConsistencyCheck::findings(db);
            db.exec("ROLLBACK TO edit; RELEASE edit");
            return lines;
        }));
        const QString expected = QString::fromStdString(report + edit.finding);
        EXPECT_TRUE(found.contains(expected)) << found.join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_EQ(findings(), QStringList());
}

// The shift's people are printed by the names they are read by: the default user as the shop's
// owner in the report's language, anyone else as stored.
TEST(ZReportNames, TheDefaultUserIsPrintedAsTheShopOwner) {
    struct English {
        ~English() { Localization::instance().setLocale(QStringLiteral("en")); }
    } back;
    ZReportData report;
    report.closed.openedAt = QDateTime(QDate(2026, 3, 1), QTime(8, 0));
    report.closed.closedAt = QDateTime(QDate(2026, 3, 1), QTime(17, 0));
    report.closed.openedBy = QStringLiteral("Admin");
    report.closed.closedBy = QStringLiteral("Omar");
    report.numberText = QStringLiteral("T1-Z-000001");
    struct Case {
        const char* locale;
        QString owner;
    };
    for (const Case& c : {Case{"en", QStringLiteral("Shop owner")}, Case{"ar", QStringLiteral("صاحب المتجر")}}) {
        Localization::instance().setLocale(QString::fromLatin1(c.locale));
        QHash<QString, QString> rows;
        for (const QJsonValue& line : ZReportText::document(report)) {
            const QJsonObject row = line.toObject();
            rows.insert(row.value(QStringLiteral("label")).toString(), row.value(QStringLiteral("value")).toString());
        }
        EXPECT_TRUE(rows.value(trKey("shifts.z.openedBy")).contains(c.owner)) << c.locale;
        EXPECT_TRUE(rows.value(trKey("shifts.z.closedBy")).contains(QStringLiteral("Omar"))) << c.locale;
        for (const QString& value : rows) EXPECT_FALSE(value.contains(QStringLiteral("Admin"))) << c.locale;
    }
}
