#include "core/utils/sql_row.h"
#include "features/reports/data/datasources/inventory_valuation_local_datasource.h"
#include "features/reports/data/datasources/low_stock_local_datasource.h"
#include "features/reports/data/datasources/out_of_stock_local_datasource.h"
#include "features/reports/data/datasources/profit_report_local_datasource.h"
#include "features/reports/data/datasources/report_sql.h"
#include "features/reports/data/datasources/sales_report_local_datasource.h"
#include "features/reports/data/datasources/stock_movement_local_datasource.h"
#include "reports_data_fixture.h"
#include "support/test_env.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QStringList>

#include <array>
#include <string>

using namespace reports;

namespace {

using Rows = QList<QVariantMap>;

const QString kTotal = QStringLiteral("total");

// The rows a statement gives, as maps.
Rows queryRows(SQLite::Database& c, const QString& sql, const QVariantList& args = {}) {
    SQLite::Statement query(c, sql.toStdString());
    for (int i = 0; i < args.size(); ++i) SqlRow::bind(query, i + 1, args[i]);
    Rows rows;
    while (query.executeStep()) rows.append(SqlRow::toMap(query));
    return rows;
}

// The rows every statement gives, in order.
Rows rowsOf(SQLite::Database& c, const QList<SqlFragment>& statements) {
    Rows all;
    for (const SqlFragment& statement : statements) all += queryRows(c, statement.sql, statement.args);
    return all;
}

// What the sales, profit, stock movement and stock reports show for one search, every page
// of each, through the substring index (indexed) or through LIKE alone.
Rows searchResults(SQLite::Database& c, const ReportFilterState& f, bool indexed) {
    const SqlFragment sales = SalesReportLocalDatasource::whereClause(f, indexed);
    using S = SalesReportLocalDatasource;
    Rows all =
        rowsOf(c, {S::countStatement(sales), S::rowsStatement(sales, 1, 1000, false, QStringLiteral("grandTotal")),
                   S::trendStatement(f, indexed), ProfitReportLocalDatasource::summaryStatement(f, indexed)});
    // Indexed: the kept profit figures, scanning the sales past the time index; plain: the sales.
    for (const char* key : {"revenue", "cost", "profit"})
        for (const bool ascending : {true, false})
            for (int page = 1; page <= 4; ++page)
                all += rowsOf(c, {ProfitReportLocalDatasource::rowsStatement(
                                     f, page, ascending, QString::fromLatin1(key), indexed, indexed)});
    using M = StockMovementLocalDatasource;
    ReportSql::execute(c, M::dropStatement());
    const SqlFragment materialize = M::materializeStatement(M::whereClause(f, indexed));
    ReportSql::execute(c, materialize.sql, materialize.args);
    all += rowsOf(c, {{M::summaryStatement(), {}}, {M::countStatement(), {}}});
    for (int page = 1; page <= 7; ++page) all += rowsOf(c, {M::rowsStatement(page)});
    ReportSql::execute(c, M::dropStatement());
    using V = InventoryValuationLocalDatasource;
    const SqlFragment valued = V::whereClause(f, indexed);
    all += rowsOf(c, {V::summaryStatement(valued), V::breakdownStatement(valued), V::countStatement(valued)});
    const auto& low = LowStockLocalDatasource::queries();
    const SqlFragment lowWhere = low.where(f, indexed);
    all += rowsOf(c, {low.summary(lowWhere)});
    using O = OutOfStockLocalDatasource;
    const SqlFragment out = O::whereClause(f, indexed);
    all += rowsOf(c, {O::summaryStatement(out), O::countStatement(out)});
    for (int page = 1; page <= 2; ++page)
        all += rowsOf(c, {V::rowsStatement(valued, page, true, std::nullopt), low.rows(lowWhere, page),
                          O::rowsStatement(out, page, indexed)});
    return all;
}

// The sales and profit figures of a search as text, amounts to six places: read as the kept
// days less the sales the search leaves out (what the data sources read when most sales
// match; subtracting leaves rounding residue) or from the matching sales alone.
QString searchFigures(SQLite::Database& c, const ReportFilterState& f, bool lessLeftOut) {
    using P = ProfitReportLocalDatasource;
    QStringList out;
    for (const QVariantMap& row : rowsOf(c, {SalesReportLocalDatasource::trendStatement(f, lessLeftOut, lessLeftOut),
                                             P::summaryStatement(f, lessLeftOut, lessLeftOut)})) {
        QStringList values;
        for (auto it = row.begin(); it != row.end(); ++it)
            values << it.key() + QLatin1Char('=') +
                          (it.value().typeId() == QMetaType::Double ? QString::number(it.value().toDouble(), 'f', 6)
                                                                    : it.value().toString());
        out << values.join(QLatin1Char(' '));
    }
    return out.join(QLatin1Char('\n'));
}

// Products and sales whose texts mix cases, scripts and the LIKE wildcards, each product
// sold, received and adjusted, and in stock, low or out. No two sales have the same total or cost, and every amount
// is a sum of halves of halves, so that the orders and sums cannot depend on the order the
// rows were read in.
class ReportSearchIndexTest : public ReportsDataFixture {
protected:
    ReportSearchIndexTest() {
        const std::array<const char*, 10> names{"Green Tea", "TEA box", "شاي أخضر",  "Jam 50% off", "Jam 500 off",
                                                "a_b cup",   "AxB cup", "ÇAFÉ noir", "çafé latte",  "Tea \"Gold\""};
        const std::array<const char*, 6> sales{"INV-2025-", "inv_", "50%x", "فاتورة-", "ÀbC", "ab"};
        addSupplier("sup", "Mill");
        addReceipt("r", "sup", "2025-01-02 08:00:00");
        addAdjustment("adj", "2025-01-03 08:00:00");
        for (int i = 0; i < 30; ++i) {
            const std::string product = "p" + std::to_string(i);
            const std::string sku = i % 4 == 0 ? "" : (i % 3 == 0 ? "T_" : "SKU-") + std::to_string(i);
            addProduct(product, std::string(names[i % names.size()]) + " " + std::to_string(i),
                       sku.empty() ? std::nullopt : std::optional<std::string>(sku), 1, 1 + i / 8.0,
                       i % 3 == 0 ? 0 : 10 + i, i % 3 == 1 ? 20 : 0);
            addReceiptLine("r", product, 5);
            addAdjustmentLine("adj", product, -1);
        }
        for (int i = 0; i < 60; ++i) {
            const std::string sale = sales[i % sales.size()] + std::to_string(i);
            addSale(sale, "2025-02-" + std::to_string(10 + i % 15) + " 10:00:00", 5 + i, 0, 0,
                    i % 5 == 0 ? "refunded" : "completed");
            const std::optional<double> cost = i % 3 == 0 ? std::nullopt : std::optional(0.5 + (2 * i + 1) / 128.0);
            addSaleLine(sale, "p" + std::to_string(i % 30), 1 + i / 30, cost);
        }
    }

    static ReportFilterState searching(const QString& text) {
        return between("2020-01-01 00:00:00", "2030-01-01 00:00:00").copyWith(std::nullopt, text);
    }

    // The sales and the stock movements the indexed search finds.
    std::pair<qint64, qint64> counts(const QString& search) {
        return TestEnv::wait(db.service().run([search](SQLite::Database& c) {
            using M = StockMovementLocalDatasource;
            const SqlFragment sales = SalesReportLocalDatasource::countStatement(
                SalesReportLocalDatasource::whereClause(searching(search), true));
            const SqlFragment materialize = M::materializeStatement(M::whereClause(searching(search), true));
            ReportSql::execute(c, M::dropStatement());
            ReportSql::execute(c, materialize.sql, materialize.args);
            const qint64 movements = ReportSql::integerOrZero(ReportSql::queryRow(c, M::countStatement()), kTotal);
            ReportSql::execute(c, M::dropStatement());
            const qint64 found = ReportSql::integerOrZero(ReportSql::queryRow(c, sales.sql, sales.args), kTotal);
            return std::pair{found, movements};
        }));
    }

    // Each search finds through the index exactly what LIKE alone finds.
    void expectSameResults(std::initializer_list<const char*> searches) {
        for (const char* text : searches) {
            SCOPED_TRACE(text);
            const QString search = QString::fromUtf8(text);
            const auto [indexed, plain] = TestEnv::wait(db.service().run([search](SQLite::Database& c) {
                return std::pair{searchResults(c, searching(search), true), searchResults(c, searching(search), false)};
            }));
            EXPECT_EQ(indexed, plain);
            const auto [lessLeftOut, matching] = TestEnv::wait(db.service().run([search](SQLite::Database& c) {
                return std::pair{searchFigures(c, searching(search), true), searchFigures(c, searching(search), false)};
            }));
            EXPECT_EQ(lessLeftOut.toStdString(), matching.toStdString());
        }
    }
};

// A page of the stock movement report as text: figures, trend, count and rows.
QString describe(const StockMovementData& d) {
    QStringList lines{QStringLiteral("in %1 out %2 adj %3 total %4")
                          .arg(d.summary.totalInbound, 0, 'f', 6)
                          .arg(d.summary.totalOutbound, 0, 'f', 6)
                          .arg(d.summary.totalAdjustments, 0, 'f', 6)
                          .arg(d.total)};
    for (const StockMovementTrendPoint& p : d.trend)
        lines << QStringLiteral("day %1 %2").arg(p.inbound, 0, 'f', 6).arg(p.outbound, 0, 'f', 6);
    for (const StockMovementRow& r : d.rows)
        lines << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(r.movementDate.toString(Qt::ISODate), r.referenceId, r.productSku)
                     .arg(static_cast<int>(r.movementType))
                     .arg(r.quantity, 0, 'f', 6);
    return lines.join(QLatin1Char('\n'));
}

// The same page read from the whole ledger, as when the kept totals cannot be read.
StockMovementData fromWholeLedger(SQLite::Database& c, const ReportFilterState& f, int page) {
    using M = StockMovementLocalDatasource;
    StockMovementData d;
    ReportSql::execute(c, M::dropStatement());
    const SqlFragment materialize = M::materializeStatement(M::whereClause(f, false));
    ReportSql::execute(c, materialize.sql, materialize.args);
    const QVariantMap s = ReportSql::queryRow(c, M::summaryStatement());
    d.summary = {ReportSql::numberOrZero(s, QStringLiteral("total_inbound")),
                 ReportSql::numberOrZero(s, QStringLiteral("total_outbound")),
                 ReportSql::numberOrZero(s, QStringLiteral("total_adjustments"))};
    for (const QVariantMap& row : queryRows(c, M::trendStatement()))
        d.trend.append({ReportSql::numberOrZero(row, QStringLiteral("inbound")),
                        ReportSql::numberOrZero(row, QStringLiteral("outbound"))});
    d.total = ReportSql::integerOrZero(ReportSql::queryRow(c, M::countStatement()), kTotal);
    const SqlFragment rows = M::rowsStatement(page);
    for (const QVariantMap& row : queryRows(c, rows.sql, rows.args)) {
        StockMovementRow r;
        r.movementDate = ReportSql::optionalTime(row, QStringLiteral("movement_date")).value_or(QDateTime());
        r.referenceId = ReportSql::textOrEmpty(row, QStringLiteral("reference_id"));
        r.productSku = ReportSql::textOrEmpty(row, QStringLiteral("product_sku"));
        const QString type = ReportSql::textOrEmpty(row, QStringLiteral("movement_type"));
        r.movementType = type == QStringLiteral("sale")       ? StockMovementType::sale
                         : type == QStringLiteral("purchase") ? StockMovementType::purchase
                                                              : StockMovementType::adjustment;
        r.quantity = ReportSql::numberOrZero(row, QStringLiteral("quantity"));
        d.rows.append(r);
    }
    ReportSql::execute(c, M::dropStatement());
    return d;
}

}  // namespace

// A search that most products match reads the page newest first and the figures from the
// movements kept per product and day; one that few match reads their movements. Every way
// gives what the whole ledger gives, on every page, with and without a sale status.
TEST_F(ReportSearchIndexTest, StockMovementSearchesOfManyOrFewProductsMatchTheWholeLedger) {
    StockMovementLocalDatasource source(db.shared());
    const ReportFilterState range = between("2025-01-02 09:00:00", "2025-02-20 12:00:00");
    for (const char* text : {"a", "A", "e", "tea", "شاي", "no match", "%"}) {
        for (const bool refundedOnly : {false, true}) {
            ReportFilterState f = range.copyWith(std::nullopt, QString::fromUtf8(text));
            f = f.withExtra(ReportExtraKeys::saleStatus,
                            refundedOnly ? std::optional<QString>(QStringLiteral("refunded")) : std::nullopt);
            using Plan = StockMovementLocalDatasource::SearchPlan;
            for (int page = 1; page <= 3; ++page) {
                SCOPED_TRACE(std::string(text) + (refundedOnly ? " refunded" : "") + " page " + std::to_string(page));
                const StockMovementData expected = TestEnv::wait(
                    db.service().run([f, page](SQLite::Database& c) { return fromWholeLedger(c, f, page); }));
                // As the file chooses, then each way in turn.
                for (const std::optional<Plan> plan :
                     {std::optional<Plan>(), std::optional(Plan::matchingProducts), std::optional(Plan::keptMatching),
                      std::optional(Plan::keptLeftOut)}) {
                    const StockMovementData got = TestEnv::wait(source.fetch(f, page, plan));
                    EXPECT_EQ(describe(got).toStdString(), describe(expected).toStdString())
                        << "plan " << (plan ? static_cast<int>(*plan) : -1);
                }
            }
        }
    }
}

TEST_F(ReportSearchIndexTest, SearchesFindWhatLikeFindsAsTheRowsChange) {
    // Short and long, wildcards, quotes, mixed case, Arabic, accented capitals.
    expectSameResults({"a",   "A",        "ab",   "%",       "_",    "\"",       "50%",  "0%x",    "a_b",      "T_1",
                       "tea", "TEA",      "Tea ", "  tEa b", "شاي",  "شا",       "ي",    "فاتورة", "ÇAF",      "çaf",
                       "AFÉ", "inv-2025", "INV_", "àbc",     "ÀbC1", "\"Gold\"", "x\"y", "sku-1",  "no match", "SKU-"});

    // Sale ids keep LIKE's ASCII folding; product names fold wide on both sides, so "ÇAF" and
    // "çaf" find both cafés.
    struct Case {
        const char* search;
        qint64 sales;
        qint64 movements;
    };
    for (const Case& c : {Case{"inv-2025", 8, 0}, Case{"ÀBC", 8, 0}, Case{"àbc", 0, 0}, Case{"ÇAF", 0, 24},
                          Case{"çaf", 0, 24}, Case{"ÇAFÉ", 0, 24}, Case{"شاي", 0, 12}}) {
        SCOPED_TRACE(c.search);
        EXPECT_EQ(counts(QString::fromUtf8(c.search)), (std::pair<qint64, qint64>{c.sales, c.movements}));
    }

    // The index follows the rows: renamed, recoded, removed and new products and sales.
    db.exec("UPDATE products SET name = 'Mint Leaves', sku = 'MNT-9' WHERE id = 'p0';"
            "UPDATE products SET name = 'Tea Gold' WHERE id = 'p4';"
            "DELETE FROM sale_items WHERE sale_id = 'INV-2025-0'; DELETE FROM sales WHERE id = 'INV-2025-0'");
    addProduct("p-new", "Mint Tea", "MNT-1", 1, 1, 3);
    addSale("INV-2025-new", "2025-02-20 12:00:00", 9);
    addSaleLine("INV-2025-new", "p-new", 1, 1.0);
    expectSameResults({"mint", "MNT", "Jam 50", "tea gold", "inv-2025", "2025-0", "new"});
}
