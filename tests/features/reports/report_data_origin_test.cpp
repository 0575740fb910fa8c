// The sales and profit reports narrowed to one till or one shift, over a file holding two
// tills' sales and shifts: their figures, days and rows keep only those sales.

#include "features/reports/data/datasources/profit_report_local_datasource.h"
#include "features/reports/data/datasources/sales_report_local_datasource.h"
#include "reports_data_fixture.h"
#include "support/test_env.h"

#include <set>

using namespace reports;

namespace {

class ReportOriginTest : public ReportsDataFixture {
protected:
    // This till: x1 (shift S1, 10), x2 (shift S2, open, 20), x3 (S2, refunded, 5); the other
    // till: y1 (its open shift SY, 7), y2 (no shift, 3). Every line costs 1 a unit, one unit.
    void SetUp() override {
        thisTill = QString::fromStdString(db.scalar("SELECT till_id FROM till"));
        addProduct("p1", "Green tea", std::nullopt, 1, 1, 100);
        const std::string mine = thisTill.toStdString();
        const std::string theirs = otherTill.toStdString();
        db.exec("INSERT INTO shifts (id, till_id, opened_at, opened_by, opening_float) VALUES "
                "('S1', '" +
                mine +
                "', '2025-03-01 08:00:00', 'Mona', 50), "
                "('SY', '" +
                theirs + "', '2025-03-01 08:30:00', 'Omar', 20)");
        sale("x1", "2025-03-01 10:00:00", 10, "completed", mine, "S1");
        sale("y1", "2025-03-01 11:00:00", 7, "completed", theirs, "SY");
        db.exec("UPDATE shifts SET closed_at = '2025-03-01 18:00:00', closed_by = 'Mona' WHERE id = 'S1'");
        db.exec("INSERT INTO shifts (id, till_id, opened_at, opened_by, opening_float) VALUES "
                "('S2', '" +
                mine + "', '2025-03-02 08:00:00', 'Mona', 50)");
        sale("x2", "2025-03-02 10:00:00", 20, "completed", mine, "S2");
        sale("x3", "2025-03-02 11:00:00", 5, "refunded", mine, "S2");
        sale("y2", "2025-03-03 09:00:00", 3, "completed", theirs, "");
    }

    void sale(const std::string& id, const std::string& at, double subtotal, const std::string& status,
              const std::string& till, const std::string& shift) {
        addSale(id, at, subtotal, 0, 0, status);
        addSaleLine(id, "p1", 1, 1);
        db.exec("UPDATE sales SET till_id = '" + till + "' WHERE id = '" + id + "'");
        if (!shift.empty())
            db.exec("INSERT INTO shift_sales (sale_id, shift_id) VALUES ('" + id + "', '" + shift + "')");
    }

    QString thisTill;
    QString otherTill = QStringLiteral("5c1e0a7d-2b9f-4c63-8e4a-7d0f1b2c3a4e");
};

TEST_F(ReportOriginTest, EachTillAndShiftKeepsItsSalesInEveryFigure) {
    SalesReportLocalDatasource sales(db.shared());
    ProfitReportLocalDatasource profit(db.shared());
    struct Case {
        const char* name;
        SaleOrigin origin;
        std::optional<QString> status;
        std::set<QString> rows;  // the sales report's log
        double revenue;          // the completed sales'
        qint64 orders;
        int days;  // days with completed sales
    };
    const Case cases[] = {
        {"every till", {}, {}, {"x1", "x2", "y1", "y2"}, 40, 4, 3},
        {"this till", {thisTill, {}, false}, {}, {"x1", "x2"}, 30, 2, 2},
        {"the other till", {otherTill, {}, false}, {}, {"y1", "y2"}, 10, 2, 2},
        {"a closed shift", {{}, "S1", false}, {}, {"x1"}, 10, 1, 1},
        {"this till's current shift", {{}, {}, true}, {}, {"x2"}, 20, 1, 1},
        {"the other till's current shift", {otherTill, {}, true}, {}, {"y1"}, 7, 1, 1},
        {"a till and another till's shift", {thisTill, "SY", false}, {}, {}, 0, 0, 0},
        {"refunded in a shift", {{}, "S2", false}, "refunded", {"x3"}, 5, 1, 1},
    };
    // A range of whole days, which the kept day totals would otherwise answer, and the same
    // read from the sales themselves.
    for (const bool kept : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (kept ? ", kept days" : ", from the sales"));
            ReportFilterState f = between("2025-02-27 00:00:00", "2025-03-05 12:00:00").withOrigin(c.origin);
            if (c.status) f = f.withExtra(ReportExtraKeys::saleStatus, c.status);
            EXPECT_EQ(f.origin(), c.origin);
            if (kept) {
                const SalesReportData data = TestEnv::wait(sales.fetch(f, 1, false, std::nullopt));
                std::set<QString> ids;
                for (const SalesReportRow& row : data.rows) ids.insert(row.invoiceId);
                EXPECT_EQ(ids, c.rows);
                EXPECT_DOUBLE_EQ(data.summary.revenue, c.revenue);
                EXPECT_EQ(data.summary.orders, c.orders);
                EXPECT_EQ(int(data.trend.size()), c.days);
                EXPECT_DOUBLE_EQ(data.summary.grossProfit, c.revenue - double(c.orders));
                const QList<SalesReportRow> all = TestEnv::wait(sales.fetchAllRows(f, false, std::nullopt));
                EXPECT_EQ(qsizetype(all.size()), qsizetype(c.rows.size()));

                const ProfitReportData earned = TestEnv::wait(profit.fetch(f, 1, false, std::nullopt));
                EXPECT_DOUBLE_EQ(earned.summary.revenue, c.revenue);
                EXPECT_DOUBLE_EQ(earned.summary.cost, double(c.orders));
                EXPECT_EQ(earned.total, c.orders);
                // Every sort reads the same sales, whichever table it reads them from.
                for (const char* key : {"revenue", "cost", "profit"}) {
                    SCOPED_TRACE(key);
                    const ProfitReportData sorted = TestEnv::wait(profit.fetch(f, 1, true, QString::fromLatin1(key)));
                    double revenue = 0;
                    for (const ProfitReportRow& row : sorted.rows) revenue += row.revenue;
                    EXPECT_EQ(qint64(sorted.rows.size()), c.orders);
                    EXPECT_DOUBLE_EQ(revenue, c.revenue);
                }
                for (const char* key : {"cashier", "grandTotal"}) {
                    SCOPED_TRACE(key);
                    const SalesReportData sorted = TestEnv::wait(sales.fetch(f, 1, true, QString::fromLatin1(key)));
                    std::set<QString> sortedIds;
                    for (const SalesReportRow& row : sorted.rows) sortedIds.insert(row.invoiceId);
                    EXPECT_EQ(sortedIds, c.rows);
                }
            } else {
                const SqlFragment days = SalesReportLocalDatasource::trendStatement(f, false);
                const auto counted = TestEnv::wait(db.service().run([days](SQLite::Database& connection) {
                    SQLite::Statement query(connection, days.sql.toStdString());
                    for (int i = 0; i < days.args.size(); ++i) query.bind(i + 1, days.args[i].toString().toStdString());
                    double revenue = 0;
                    int rows = 0;
                    while (query.executeStep()) {
                        revenue += query.getColumn("revenue").getDouble();
                        ++rows;
                    }
                    return std::pair{revenue, rows};
                }));
                EXPECT_DOUBLE_EQ(counted.first, c.revenue);
                EXPECT_EQ(counted.second, c.days);
            }
        }
    }
}

}  // namespace
