#include "features/reports/data/datasources/profit_report_local_datasource.h"
#include "features/reports/data/datasources/sales_report_local_datasource.h"
#include "features/reports/presentation/cubit/sales_report_cubit.h"
#include "reports_data_fixture.h"
#include "support/test_env.h"

#include "core/utils/sql_row.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

using namespace reports;

namespace {

// The statements as first written, grouping the cost of every line of the history; the
// data sources' faster forms must give the same figures.
const QString kReferenceCostJoin = QStringLiteral(
    "LEFT JOIN ( SELECT si.sale_id AS sale_id, SUM(si.quantity * COALESCE(si.cost_price_at_sale, p.cost_price) ) AS "
    "cost FROM sale_items si JOIN products p ON p.id = si.product_id GROUP BY si.sale_id ) cost_agg ON "
    "cost_agg.sale_id = s.id");

QString referenceSalesSummary(const QString& where) {
    return QStringLiteral("SELECT COUNT(*) AS orders, COALESCE(SUM(s.subtotal - s.discount_amount), 0) AS revenue, "
                          "COALESCE(SUM(s.tax_amount), 0) AS tax, "
                          "COALESCE(SUM(cost_agg.cost), 0) AS cost FROM sales s ") +
           kReferenceCostJoin + QLatin1Char(' ') + where;
}

QString referenceSalesTrend(const QString& where) {
    return QStringLiteral("SELECT strftime('%Y-%m-%d', s.created_at) AS day, "
                          "COALESCE(SUM(s.subtotal - s.discount_amount), 0) AS revenue, "
                          "COALESCE(SUM(cost_agg.cost), 0) AS cost "
                          "FROM sales s ") +
           kReferenceCostJoin + QLatin1Char(' ') + where + QStringLiteral(" GROUP BY day ORDER BY day ASC");
}

QString referenceProfitRows(const QString& where, const QString& column, bool ascending) {
    return QStringLiteral("SELECT * FROM ( SELECT s.id AS invoice_id, s.subtotal - s.discount_amount AS revenue, "
                          "COALESCE(cost_agg.cost, 0) AS cost, (s.subtotal - s.discount_amount - "
                          "COALESCE(cost_agg.cost, 0)) AS profit FROM sales s ") +
           kReferenceCostJoin + QLatin1Char(' ') + where + QStringLiteral(" ) ORDER BY ") + column +
           (ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC")) + QStringLiteral(", invoice_id");
}

}  // namespace

class SalesReportDataTest : public ReportsDataFixture {
protected:
    SalesReportDataTest()
        : sales(std::make_shared<SalesReportLocalDatasource>(db.shared())),
          profit(std::make_shared<ProfitReportLocalDatasource>(db.shared())) {}

    SalesReportData fetchSales(const ReportFilterState& f, int page = 1, bool ascending = true,
                               std::optional<QString> sortKey = std::nullopt) {
        return TestEnv::wait(sales->fetch(f, page, ascending, sortKey));
    }
    ProfitReportData fetchProfit(const ReportFilterState& f, int page = 1, bool ascending = true,
                                 std::optional<QString> sortKey = std::nullopt) {
        return TestEnv::wait(profit->fetch(f, page, ascending, sortKey));
    }
    QList<QVariantMap> query(const QString& sql, const QVariantList& args) {
        return TestEnv::wait(db.service().run([sql, args](SQLite::Database& d) {
            SQLite::Statement statement(d, sql.toStdString());
            for (int i = 0; i < args.size(); ++i) SqlRow::bind(statement, i + 1, args[i]);
            QList<QVariantMap> rows;
            while (statement.executeStep()) rows.append(SqlRow::toMap(statement));
            return rows;
        }));
    }

    // The sales summary, days and total, and the profit summary, against the reference statements.
    void expectFiguresOfTheReference(const ReportFilterState& f) {
        // Without a status filter the figures count the completed sales; the log lists all.
        const ReportFilterState counted = f.extraValue(ReportExtraKeys::saleStatus)
                                              ? f
                                              : f.withExtra(ReportExtraKeys::saleStatus, QStringLiteral("completed"));
        const SqlFragment where = SalesReportLocalDatasource::whereClause(counted);
        const SqlFragment listed = SalesReportLocalDatasource::whereClause(f);
        const QVariantMap summary = query(referenceSalesSummary(where.sql), where.args).first();
        // Revenue is net of discount.
        const auto profitOf = [](const QVariantMap& row) {
            return row.value(QStringLiteral("revenue")).toDouble() - row.value(QStringLiteral("cost")).toDouble();
        };
        const SalesReportData data = fetchSales(f);
        EXPECT_EQ(data.summary.orders, summary.value(QStringLiteral("orders")).toLongLong());
        EXPECT_EQ(data.total, query(QStringLiteral("SELECT COUNT(*) AS n FROM sales s ") + listed.sql, listed.args)
                                  .first()
                                  .value(QStringLiteral("n"))
                                  .toLongLong());
        EXPECT_NEAR(data.summary.revenue, summary.value(QStringLiteral("revenue")).toDouble(), 1e-9);
        EXPECT_NEAR(data.summary.taxCollected, summary.value(QStringLiteral("tax")).toDouble(), 1e-9);
        EXPECT_NEAR(data.summary.grossProfit, profitOf(summary), 1e-9);
        const QList<QVariantMap> trend = query(referenceSalesTrend(where.sql), where.args);
        ASSERT_EQ(data.trend.size(), trend.size());
        for (qsizetype i = 0; i < trend.size(); ++i) {
            EXPECT_NEAR(data.trend[i].revenue, trend[i].value(QStringLiteral("revenue")).toDouble(), 1e-9);
            EXPECT_NEAR(data.trend[i].profit, profitOf(trend[i]), 1e-9);
        }

        const SqlFragment profitWhere = ProfitReportLocalDatasource::whereClause(f);
        const QVariantMap profitSummary = query(referenceSalesSummary(profitWhere.sql), profitWhere.args).first();
        const ProfitReportData p = fetchProfit(f);
        EXPECT_EQ(p.total, profitSummary.value(QStringLiteral("orders")).toLongLong());
        EXPECT_NEAR(p.summary.cost, profitSummary.value(QStringLiteral("cost")).toDouble(), 1e-9);
        EXPECT_NEAR(p.summary.profit, profitOf(profitSummary), 1e-9);
    }

    std::shared_ptr<SalesReportLocalDatasource> sales;
    std::shared_ptr<ProfitReportLocalDatasource> profit;
};

TEST_F(SalesReportDataTest, OneCompletedSaleBesideACancelledOne) {
    addProduct("p1", "Tea", "T1", 1, 30, 10);
    addSale("S-1", "2025-03-04 10:00:00", 100, 10, 14);
    addSaleLine("S-1", "p1", 2, 25);
    addSale("S-2", "2025-03-04 11:00:00", 500, 0, 70, "cancelled");
    addSaleLine("S-2", "p1", 5, 20);

    // Revenue is the subtotal less the discount, before tax.
    const SalesReportData data = fetchSales(filters());
    EXPECT_DOUBLE_EQ(data.summary.revenue, 90);
    EXPECT_EQ(data.summary.orders, 1);
    EXPECT_DOUBLE_EQ(data.summary.averageOrderValue, 90);
    EXPECT_DOUBLE_EQ(data.summary.grossProfit, 40);
    EXPECT_DOUBLE_EQ(data.summary.taxCollected, 14);
    ASSERT_EQ(data.trend.size(), 1);
    EXPECT_DOUBLE_EQ(data.trend[0].revenue, 90);
    EXPECT_DOUBLE_EQ(data.trend[0].profit, 40);
    ASSERT_EQ(data.rows.size(), 1);
    EXPECT_EQ(data.total, 1);
    const SalesReportRow& row = data.rows[0];
    EXPECT_EQ(row.invoiceId, QStringLiteral("S-1"));
    EXPECT_EQ(row.createdAt, QDateTime(QDate(2025, 3, 4), QTime(10, 0)));
    EXPECT_EQ(row.paymentMethod, QStringLiteral("cash"));
    EXPECT_DOUBLE_EQ(row.grandTotal, 104);
    EXPECT_EQ(row.status, QStringLiteral("completed"));

    const ProfitReportData p = fetchProfit(filters());
    EXPECT_DOUBLE_EQ(p.summary.revenue, 90);
    EXPECT_DOUBLE_EQ(p.summary.cost, 50);
    EXPECT_DOUBLE_EQ(p.summary.profit, 40);
    EXPECT_DOUBLE_EQ(p.summary.marginPercent, 40.0 / 90 * 100);
    ASSERT_EQ(p.rows.size(), 1);
    EXPECT_EQ(p.total, 1);
    EXPECT_DOUBLE_EQ(p.rows[0].revenue, 90);
    EXPECT_DOUBLE_EQ(p.rows[0].cost, 50);
    EXPECT_DOUBLE_EQ(p.rows[0].marginPercent, 40.0 / 90 * 100);
}

TEST_F(SalesReportDataTest, TheSummaryAddsUpTheDays) {
    addProduct("p1", "Tea", "T1", 1, 30, 10);
    addSale("S-1", "2025-03-04 10:00:00", 100, 10, 14);
    addSaleLine("S-1", "p1", 2, 25);
    addSale("S-2", "2025-03-06 09:00:00", 60, 0, 6);
    addSaleLine("S-2", "p1", 1, std::nullopt);  // the product's current cost: 30
    addSale("S-3", "2025-03-06 18:00:00", 20, 5, 2);

    const SalesReportData data = fetchSales(between("2025-03-01 00:00:00", "2025-03-31 23:59:59"));
    ASSERT_EQ(data.trend.size(), 2);
    EXPECT_DOUBLE_EQ(data.trend[0].profit, 100 - 10 - 50);
    EXPECT_DOUBLE_EQ(data.trend[1].revenue, 80 - 5);
    EXPECT_DOUBLE_EQ(data.trend[1].profit, 80 - 5 - 30);
    EXPECT_EQ(data.summary.orders, 3);
    EXPECT_DOUBLE_EQ(data.summary.revenue, 180 - 15);
    EXPECT_DOUBLE_EQ(data.summary.averageOrderValue, 55);
    EXPECT_DOUBLE_EQ(data.summary.grossProfit, 180 - 15 - 80);
    EXPECT_DOUBLE_EQ(data.summary.taxCollected, 22);
    EXPECT_EQ(data.total, 3);
}

TEST_F(SalesReportDataTest, MissingCostsFallBackAndZeroRevenueHasNoMargin) {
    addProduct("p1", "Tea", "T1", 1, 30, 10);
    addSale("S-1", "2025-03-04 10:00:00", 100);
    addSaleLine("S-1", "p1", 2, std::nullopt);  // the product's current cost: 60
    addSale("S-2", "2025-03-04 11:00:00", 40);  // no lines: cost 0
    db.exec("PRAGMA ignore_check_constraints = ON");
    addSale("S-3", "2025-03-04 12:00:00", 0, 5);
    db.exec("PRAGMA ignore_check_constraints = OFF");

    const ProfitReportData p = fetchProfit(filters(), 1, true, QStringLiteral("revenue"));
    EXPECT_DOUBLE_EQ(p.summary.cost, 60);
    EXPECT_DOUBLE_EQ(p.summary.profit, 140 - 5 - 60);
    ASSERT_EQ(p.rows.size(), 3);
    EXPECT_EQ(p.rows[0].invoiceId, QStringLiteral("S-3"));
    EXPECT_DOUBLE_EQ(p.rows[0].profit, -5);
    EXPECT_DOUBLE_EQ(p.rows[0].marginPercent, 0);
    EXPECT_DOUBLE_EQ(p.rows[1].cost, 0);
    EXPECT_DOUBLE_EQ(p.rows[1].marginPercent, 100);
    EXPECT_DOUBLE_EQ(p.rows[2].cost, 60);

    const SalesReportData s = fetchSales(filters());
    EXPECT_DOUBLE_EQ(s.summary.grossProfit, 140 - 5 - 60);

    // Nothing in the range: all zero, no division by zero.
    const SalesReportData none = fetchSales(between("2024-01-01 00:00:00", "2024-01-31 23:59:59"));
    EXPECT_EQ(none.summary.orders, 0);
    EXPECT_DOUBLE_EQ(none.summary.averageOrderValue, 0);
    EXPECT_TRUE(none.trend.isEmpty());
    EXPECT_TRUE(none.rows.isEmpty());
    EXPECT_EQ(none.total, 0);
    EXPECT_DOUBLE_EQ(fetchProfit(between("2024-01-01 00:00:00", "2024-01-31 23:59:59")).summary.marginPercent, 0);
}

TEST_F(SalesReportDataTest, FiltersBindWhatTheUserTyped) {
    addProduct("p1", "Tea", "T1", 1, 1, 10);
    addSale("xABCx", "2025-03-04 10:00:00", 10, 0, 0, "completed", "card");
    addSale("o'%1", "2025-03-04 10:01:00", 10, 0, 0, "completed", "Card");
    addSale("plain", "2025-03-04 10:02:00", 10, 0, 0, "completed", "mixed");
    addSale("old", "2025-02-20 10:00:00", 10, 0, 0, "completed", "card");

    struct Case {
        const char* name;
        ReportFilterState filters;
        QStringList ids;
    };
    const Case cases[] = {
        {"search any case", filters().copyWith(std::nullopt, QStringLiteral(" abc ")), {QStringLiteral("xABCx")}},
        {"search of blanks",
         filters().copyWith(std::nullopt, QStringLiteral("   ")),
         {QStringLiteral("xABCx"), QStringLiteral("o'%1"), QStringLiteral("plain")}},
        {"quote and percent bound", filters().copyWith(std::nullopt, QStringLiteral("o'%")), {QStringLiteral("o'%1")}},
        {"card exactly",
         filters().withExtra(ReportExtraKeys::paymentMethod, QStringLiteral("card")),
         {QStringLiteral("xABCx")}},
        {"mixed",
         filters().withExtra(ReportExtraKeys::paymentMethod, QStringLiteral("mixed")),
         {QStringLiteral("plain")}},
        {"blank payment adds nothing",
         filters().withExtra(ReportExtraKeys::paymentMethod, QStringLiteral(" ")),
         {QStringLiteral("xABCx"), QStringLiteral("o'%1"), QStringLiteral("plain")}},
        {"injection stays text",
         filters().withExtra(ReportExtraKeys::paymentMethod, QStringLiteral("x' OR '1'='1")),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SalesReportData data = fetchSales(c.filters);
        QStringList ids;
        for (const SalesReportRow& row : data.rows) ids << row.invoiceId;
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(data.total, c.ids.size());
        EXPECT_EQ(data.summary.orders, c.ids.size());
    }
    EXPECT_EQ(db.count("sales"), 4);
}

TEST_F(SalesReportDataTest, PagesSortsAndTheWholeList) {
    addProduct("p1", "Tea", "T1", 1, 1, 10);
    for (int i = 0; i < 25; ++i) {
        char at[32];
        std::snprintf(at, sizeof at, "2025-03-0%d 1%d:%02d:00", 1 + i % 4, i % 10, i);
        addSale("S-" + std::to_string(100 + i), at, 10 + i, 0, 0, "completed", "cash", i % 3 ? "Badr" : "Amal");
    }
    EXPECT_EQ(fetchSales(filters(), 1).rows.size(), 20);
    const SalesReportData second = fetchSales(filters(), 2);
    EXPECT_EQ(second.rows.size(), 5);
    EXPECT_EQ(second.total, 25);
    EXPECT_TRUE(fetchSales(filters(), 3).rows.isEmpty());

    const auto ordered = [](const QList<SalesReportRow>& rows, auto key, bool ascending) {
        for (qsizetype i = 1; i < rows.size(); ++i) {
            if (ascending ? key(rows[i]) < key(rows[i - 1]) : key(rows[i - 1]) < key(rows[i])) return false;
        }
        return true;
    };
    const auto byDate = [](const SalesReportRow& r) { return r.createdAt; };
    const auto byCashier = [](const SalesReportRow& r) { return r.cashier; };
    const auto byTotal = [](const SalesReportRow& r) { return r.grandTotal; };
    EXPECT_TRUE(ordered(fetchSales(filters(), 1, true, QStringLiteral("date")).rows, byDate, true));
    EXPECT_TRUE(ordered(fetchSales(filters(), 1, false, QStringLiteral("unknown")).rows, byDate, false));
    EXPECT_TRUE(ordered(fetchSales(filters(), 1, false, QStringLiteral("cashier")).rows, byCashier, false));
    EXPECT_TRUE(ordered(fetchSales(filters(), 1, true, QStringLiteral("grandTotal")).rows, byTotal, true));

    const QList<SalesReportRow> all =
        TestEnv::wait(sales->fetchAllRows(filters(), false, QStringLiteral("grandTotal")));
    ASSERT_EQ(all.size(), 25);
    EXPECT_TRUE(ordered(all, byTotal, false));
    EXPECT_DOUBLE_EQ(all.first().grandTotal, 34);
}

// A file opened while another program held it may lack the tax journal until its first
// document: its sales still list, by the till's numbers they were stored with.
TEST_F(SalesReportDataTest, AFileWithoutTheTaxJournalListsItsSalesByTheirNumbers) {
    addSale("a7c1e0f2-0000-4000-8000-000000000001", "2025-03-04 10:00:00", 10);
    addSale("b8d2f1a3-0000-4000-8000-000000000002", "2025-03-04 11:00:00", 20);
    db.exec("UPDATE sales SET number = 'T1-000007' WHERE id LIKE 'b8d2%'");
    db.exec("DROP TABLE tax_documents");
    const SalesReportData data = fetchSales(filters(), 1, false);  // newest first
    ASSERT_EQ(data.rows.size(), 2);
    EXPECT_EQ(data.rows[0].invoiceNumber, "T1-000007");
    EXPECT_EQ(data.rows[1].invoiceNumber, "");
    EXPECT_EQ(data.rows[1].invoiceId, "a7c1e0f2-0000-4000-8000-000000000001");
    EXPECT_EQ(TestEnv::wait(sales->fetchAllRows(filters(), false, std::nullopt)).first().invoiceNumber, "T1-000007");
}

TEST_F(SalesReportDataTest, FasterStatementsGiveTheFiguresOfTheReferenceOnes) {
    addProduct("p1", "Tea", "T1", 1, 3.3, 10);
    addProduct("p2", "Cake", "C1", 2, 7.1, 10);
    for (int i = 0; i < 40; ++i) {
        const std::string id = "S-" + std::to_string(i);
        const char* statuses[] = {"completed", "completed", "refunded", "cancelled"};
        addSale(id, "2025-03-0" + std::to_string(1 + i % 5) + " 1" + std::to_string(i % 10) + ":00:00", 20 + i * 1.25,
                i % 4 == 0 ? 2.5 : 0, 1, statuses[i % 4]);
        for (int l = 0; l < i % 4; ++l)
            addSaleLine(id, l % 2 ? "p2" : "p1", 1 + l, l == 1 ? std::nullopt : std::optional<double>(2.2 + l));
    }
    // A third of the sales carry a till's number; the others were stored without one.
    QHash<QString, QString> numbers;
    for (int i = 0; i < 40; i += 3) {
        const QString number = QStringLiteral("T1-%1").arg(i, 6, 10, QLatin1Char('0'));
        numbers.insert(QStringLiteral("S-%1").arg(i), number);
        db.exec("UPDATE sales SET number = '" + number.toStdString() + "' WHERE id = 'S-" + std::to_string(i) + "'");
    }
    for (const ReportFilterState& f : {filters(), filters().copyWith(std::nullopt, QStringLiteral("1")),
                                       filters().withExtra(ReportExtraKeys::saleStatus, std::nullopt)}) {
        expectFiguresOfTheReference(f);

        const SqlFragment profitWhere = ProfitReportLocalDatasource::whereClause(f);
        for (const char* key : {"revenue", "cost", "profit"}) {
            for (const bool ascending : {true, false}) {
                SCOPED_TRACE(std::string(key) + (ascending ? " ascending" : " descending"));
                const QList<QVariantMap> reference =
                    query(referenceProfitRows(profitWhere.sql, QString::fromLatin1(key), ascending), profitWhere.args);
                const ProfitReportData p = fetchProfit(f, 1, ascending, QString::fromLatin1(key));
                ASSERT_EQ(p.rows.size(), std::min<qsizetype>(20, reference.size()));
                for (qsizetype i = 0; i < p.rows.size(); ++i) {
                    const QString field = QString::fromLatin1(key);
                    const double expected = reference[i].value(field).toDouble();
                    const double actual = field == QStringLiteral("revenue") ? p.rows[i].revenue
                                          : field == QStringLiteral("cost")  ? p.rows[i].cost
                                                                             : p.rows[i].profit;
                    EXPECT_NEAR(actual, expected, 1e-9);
                    EXPECT_EQ(p.rows[i].invoiceNumber, numbers.value(p.rows[i].invoiceId))
                        << p.rows[i].invoiceId.toStdString();
                }
            }
        }
    }
}

// Whole days inside a range come from the totals kept per day, the first and last days
// from the sales themselves; every cut of the range gives the figures of the sales.
TEST_F(SalesReportDataTest, RangesCutAnywhereGiveTheFiguresOfTheSales) {
    addProduct("p1", "Tea", "T1", 1, 3.3, 10);
    addProduct("p2", "Cake", "C1", 2, 7.1, 10);
    const char* times[] = {"2025-02-28 23:59:59", "2025-03-01 00:00:00", "2025-03-01 08:00:00", "2025-03-01 23:59:59",
                           "2025-03-02 00:00:00", "2025-03-03 12:00:00", "2025-03-04 10:00:00", "2025-03-05 11:00:00",
                           "2025-03-05 12:00:00", "2025-03-05 12:00:01"};
    const char* payments[] = {"cash", "card", "mixed"};
    int n = 0;
    for (const char* time : times) {
        for (const char* payment : payments) {
            const std::string id = "S-" + std::to_string(n);
            addSale(id, time, 10 + n * 1.75, n % 3 == 0 ? 1.5 : 0, 0.5 * n, n % 5 == 4 ? "refunded" : "completed",
                    payment);
            addSaleLine(id, "p1", 1 + n % 3, n % 4 == 1 ? std::nullopt : std::optional<double>(2.5));
            if (n % 2) addSaleLine(id, "p2", 2, std::nullopt);
            ++n;
        }
    }
    // Lines without a cost at sale are costed at today's price.
    db.exec("UPDATE products SET cost_price = 4.4 WHERE id = 'p2'");

    const std::pair<const char*, const char*> ranges[] = {
        {"2025-03-01 09:00:00", "2025-03-05 11:00:00"},  // both ends inside a day, one on a sale
        {"2025-03-01 00:00:00", "2025-03-05 12:00:00"},  // from midnight
        {"2025-02-27 00:00:00", "2025-03-05 23:59:59"}, {"2025-03-03 00:00:00", "2025-03-03 23:59:59"},  // one day
        {"2025-03-01 12:00:00", "2025-03-02 12:00:00"},  // two days, none whole
        {"2025-03-01 12:00:00", "2025-03-03 00:00:00"},  // one whole day between
        {"2000-01-01 00:00:00", "2025-03-05 12:00:00"},
    };
    for (const auto& [start, end] : ranges) {
        SCOPED_TRACE(std::string(start) + " to " + end);
        const ReportFilterState range = between(start, end);
        for (const ReportFilterState& f :
             {range, range.withExtra(ReportExtraKeys::paymentMethod, QStringLiteral("card")),
              range.withExtra(ReportExtraKeys::saleStatus, QStringLiteral("refunded")),
              range.withExtra(ReportExtraKeys::saleStatus, std::nullopt)})
            expectFiguresOfTheReference(f);
    }

    // The kept totals follow a refund at once.
    db.exec("UPDATE sales SET status = 'refunded' WHERE id IN ('S-10', 'S-11')");
    expectFiguresOfTheReference(between("2025-02-27 00:00:00", "2025-03-05 23:59:59"));
}

TEST_F(SalesReportDataTest, AnUnreadableRowShowsTheErrorAndKeepsTheRows) {
    addProduct("p1", "Tea", "T1", 1, 1, 10);
    addSale("S-1", "2025-03-04 10:00:00", 10);
    SalesReportCubit cubit(sales, clock());
    TestEnv::wait(cubit.load());
    ASSERT_EQ(cubit.state().status, ReportStatus::loaded);

    addSale("S-2", "2025-03-04 99:00:00", 10);  // sorts inside the range, but is no time
    TestEnv::wait(cubit.refresh());
    EXPECT_EQ(cubit.state().status, ReportStatus::error);
    ASSERT_TRUE(cubit.state().errorMessage.has_value());
    // The day's figures come from the totals kept per day; the page meets the row.
    EXPECT_EQ(*cubit.state().errorMessage, QStringLiteral("\"created_at\" is not an ISO 8601 date and time"));
    ASSERT_TRUE(cubit.state().data.has_value());
    EXPECT_EQ(cubit.state().data->rows.size(), 1);
    EXPECT_EQ(db.count("sales"), 2);
}
