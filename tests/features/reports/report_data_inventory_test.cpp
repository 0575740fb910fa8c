#include "features/reports/data/datasources/inventory_valuation_local_datasource.h"
#include "features/reports/data/datasources/low_stock_local_datasource.h"
#include "features/reports/data/datasources/out_of_stock_local_datasource.h"
#include "reports_data_fixture.h"
#include "support/test_env.h"

#include "core/utils/sql_row.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

using namespace reports;

namespace {

// The latest receipt as first written: every receipt line numbered per product.
const QString kReferenceLatest = QStringLiteral(
    "LEFT JOIN ( SELECT sei.product_id AS product_id, se.supplier_id AS supplier_id, se.receipt_date AS receipt_date, "
    "ROW_NUMBER() OVER ( PARTITION BY sei.product_id ORDER BY se.receipt_date DESC ) AS rn FROM stock_entry_items sei "
    "JOIN stock_entries se ON se.id = sei.stock_entry_id ) last_entry ON last_entry.product_id = p.id AND "
    "last_entry.rn = 1 LEFT JOIN suppliers sup ON sup.id = last_entry.supplier_id");

}  // namespace

class InventoryReportDataTest : public ReportsDataFixture {
protected:
    InventoryReportDataTest()
        : valuation(std::make_shared<InventoryValuationLocalDatasource>(db.shared())),
          low(std::make_shared<LowStockLocalDatasource>(db.shared())),
          out(std::make_shared<OutOfStockLocalDatasource>(db.shared(), clock())) {}

    // Stock 0, at its minimum, above it, negative, and without minimum; two categories.
    void addShelf() {
        addProduct("p-out", "Empty Tea", "T0", 1, 4, 0, 5);
        addProduct("p-low", "Low Tea", "T2", 1, 3, 2, 2);
        addProduct("p-ok", "Plenty Tea", "T3", 1, 2, 3, 2);
        addProduct("p-neg", "Oversold Chips", "C1", 2, 10, -1, 0);
        addProduct("p-nosku", "Loose Nuts", std::nullopt, 2, 5, 4, 0);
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

    std::shared_ptr<InventoryValuationLocalDatasource> valuation;
    std::shared_ptr<LowStockLocalDatasource> low;
    std::shared_ptr<OutOfStockLocalDatasource> out;
};

TEST_F(InventoryReportDataTest, EmptyCatalogue) {
    const InventoryValuationData v = TestEnv::wait(valuation->fetch(filters(), 1, true, std::nullopt));
    EXPECT_DOUBLE_EQ(v.summary.totalValue, 0);
    EXPECT_EQ(v.summary.activeSkus, 0);
    EXPECT_EQ(v.summary.lowStockCount, 0);
    EXPECT_TRUE(v.breakdown.isEmpty());
    EXPECT_TRUE(v.rows.isEmpty());
    EXPECT_EQ(TestEnv::wait(low->fetch(filters(), 1)).summary.lowStockCount, 0);
    EXPECT_EQ(TestEnv::wait(out->fetch(filters(), 1)).total, 0);
}

TEST_F(InventoryReportDataTest, ValuationStatusesSummaryAndBreakdown) {
    addShelf();
    const InventoryValuationData v = TestEnv::wait(valuation->fetch(filters(), 1, true, std::nullopt));
    EXPECT_DOUBLE_EQ(v.summary.totalValue, 0 + 6 + 6 - 10 + 20);
    EXPECT_EQ(v.summary.activeSkus, 5);
    EXPECT_EQ(v.summary.lowStockCount, 1);
    EXPECT_EQ(v.summary.outOfStockCount, 1);
    ASSERT_EQ(v.breakdown.size(), 2);
    EXPECT_EQ(v.breakdown[0].categoryName, QStringLiteral("Drinks"));
    EXPECT_DOUBLE_EQ(v.breakdown[0].value, 12);
    EXPECT_DOUBLE_EQ(v.breakdown[1].value, 10);

    QMap<QString, StockStatus> statuses;
    for (const InventoryValuationRow& row : v.rows) statuses.insert(row.productName, row.status);
    EXPECT_EQ(statuses.value(QStringLiteral("Empty Tea")), StockStatus::out);
    EXPECT_EQ(statuses.value(QStringLiteral("Low Tea")), StockStatus::low);
    EXPECT_EQ(statuses.value(QStringLiteral("Plenty Tea")), StockStatus::healthy);
    EXPECT_EQ(statuses.value(QStringLiteral("Oversold Chips")), StockStatus::low);
    EXPECT_EQ(v.rows.first().productName, QStringLiteral("Oversold Chips"));  // by value, ascending
    for (const InventoryValuationRow& row : v.rows)
        if (row.productName == QStringLiteral("Loose Nuts")) {
            EXPECT_TRUE(row.sku.isEmpty());
        }
}

TEST_F(InventoryReportDataTest, ValuationFiltersAndSorting) {
    addShelf();
    struct Case {
        const char* name;
        ReportFilterState filters;
        bool ascending;
        std::optional<QString> sortKey;
        QStringList names;
    };
    const Case cases[] = {
        {"category that is no number is ignored",
         filters().withExtra(ReportExtraKeys::categoryId, QStringLiteral("abc")),
         false,
         QStringLiteral("cost"),
         {QStringLiteral("Oversold Chips"), QStringLiteral("Loose Nuts"), QStringLiteral("Empty Tea"),
          QStringLiteral("Low Tea"), QStringLiteral("Plenty Tea")}},
        {"category 2",
         filters().withExtra(ReportExtraKeys::categoryId, QStringLiteral("2")),
         true,
         QStringLiteral("stock"),
         {QStringLiteral("Oversold Chips"), QStringLiteral("Loose Nuts")}},
        {"unmapped key sorts by value",
         filters(),
         false,
         QStringLiteral("name; DROP TABLE products"),
         {QStringLiteral("Loose Nuts"), QStringLiteral("Low Tea"), QStringLiteral("Plenty Tea"),
          QStringLiteral("Empty Tea"), QStringLiteral("Oversold Chips")}},
        {"search by name finds a product without SKU",
         filters().copyWith(std::nullopt, QStringLiteral("NUTS")),
         true,
         std::nullopt,
         {QStringLiteral("Loose Nuts")}},
        {"search by SKU",
         filters().copyWith(std::nullopt, QStringLiteral("t2")),
         true,
         std::nullopt,
         {QStringLiteral("Low Tea")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const InventoryValuationData v = TestEnv::wait(valuation->fetch(c.filters, 1, c.ascending, c.sortKey));
        QStringList names;
        for (const InventoryValuationRow& row : v.rows) names << row.productName;
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(v.total, c.names.size());
    }
    EXPECT_EQ(db.count("products"), 5);
}

TEST_F(InventoryReportDataTest, LowAndOutOfStockWithTheLatestSupplier) {
    addShelf();
    addProduct("p-low2", "Low Cola", "K1", 1, 1, 1, 3);
    addProduct("p-out2", "Gone Cola", "K2", 1, 1, 0, 3);
    addSupplier("s-a", "Alpha");
    addSupplier("s-b", "Beta");
    addReceipt("r1", "s-a", "2025-01-01 09:00:00");
    addReceiptLine("r1", "p-low", 5);
    addReceipt("r2", "s-b", "2025-02-01 09:00:00");
    addReceiptLine("r2", "p-low", 5);
    addReceiptLine("r2", "p-out", 5);
    // Last sold ten and a half days before now, in a sale of any status.
    addSale("S-1", "2025-02-23 00:00:00", 10, 0, 0, "refunded");
    addSaleLine("S-1", "p-out", 1, 1);

    const LowStockData l = TestEnv::wait(low->fetch(filters(), 1));
    EXPECT_EQ(l.summary.lowStockCount, 3);
    EXPECT_EQ(l.total, 3);  // read from the same count
    ASSERT_EQ(l.rows.size(), 3);
    EXPECT_EQ(l.rows[0].productName, QStringLiteral("Oversold Chips"));  // sold beyond its stock, lowest first
    EXPECT_EQ(l.rows[1].productName, QStringLiteral("Low Cola"));
    EXPECT_FALSE(l.rows[1].supplierName.has_value());
    EXPECT_EQ(l.rows[2].supplierName, QStringLiteral("Beta"));
    EXPECT_EQ(l.rows[2].lastEntryDate, QDateTime(QDate(2025, 2, 1), QTime(9, 0)));
    EXPECT_EQ(l.rows[2].categoryName, QStringLiteral("Drinks"));

    const LowStockData bySupplier =
        TestEnv::wait(low->fetch(filters().withExtra(ReportExtraKeys::supplierId, QStringLiteral("s-b")), 1));
    ASSERT_EQ(bySupplier.rows.size(), 1);
    EXPECT_EQ(bySupplier.total, 1);
    EXPECT_EQ(
        TestEnv::wait(low->fetch(filters().withExtra(ReportExtraKeys::supplierId, QStringLiteral("s-a")), 1)).total, 0);

    const OutOfStockData o = TestEnv::wait(out->fetch(filters(), 1));
    EXPECT_EQ(o.summary.outOfStockCount, 2);
    ASSERT_EQ(o.rows.size(), 2);
    EXPECT_EQ(o.rows[0].productName, QStringLiteral("Gone Cola"));  // never sold first
    EXPECT_FALSE(o.rows[0].lastSale.has_value());
    EXPECT_FALSE(o.rows[0].daysOut.has_value());
    EXPECT_EQ(o.rows[1].supplierName, QStringLiteral("Beta"));
    EXPECT_EQ(o.rows[1].daysOut, 10);

    // The same rows as the statements that number every receipt line.
    for (const ReportFilterState& f :
         {filters(), filters().withExtra(ReportExtraKeys::supplierId, QStringLiteral("s-b"))}) {
        const SqlFragment where = LowStockLocalDatasource::whereClause(f);
        const QList<QVariantMap> reference =
            query(QStringLiteral(
                      "SELECT p.name AS product_name, sup.company_name AS supplier_name, last_entry.receipt_date AS "
                      "last_entry_date FROM products p JOIN categories c ON c.id = p.category_id ") +
                      kReferenceLatest + QLatin1Char(' ') + where.sql + QStringLiteral(" ORDER BY p.current_stock ASC"),
                  where.args);
        const LowStockData mine = TestEnv::wait(low->fetch(f, 1));
        ASSERT_EQ(mine.rows.size(), reference.size());
        for (qsizetype i = 0; i < reference.size(); ++i) {
            EXPECT_EQ(mine.rows[i].productName, reference[i].value(QStringLiteral("product_name")).toString());
            EXPECT_EQ(mine.rows[i].supplierName.value_or(QString()),
                      reference[i].value(QStringLiteral("supplier_name")).toString());
        }
        const SqlFragment outWhere = OutOfStockLocalDatasource::whereClause(f);
        const QList<QVariantMap> outReference = query(
            QStringLiteral("SELECT p.name AS product_name FROM products p JOIN categories c ON c.id = p.category_id ") +
                kReferenceLatest +
                QStringLiteral(" LEFT JOIN ( SELECT si.product_id AS product_id, MAX(s.created_at) AS last_sale FROM "
                               "sale_items si JOIN sales s ON s.id = si.sale_id GROUP BY si.product_id ) last_sale ON "
                               "last_sale.product_id = p.id ") +
                outWhere.sql + QStringLiteral(" ORDER BY last_sale.last_sale ASC NULLS FIRST"),
            outWhere.args);
        const OutOfStockData outMine = TestEnv::wait(out->fetch(f, 1));
        ASSERT_EQ(outMine.rows.size(), outReference.size());
        for (qsizetype i = 0; i < outReference.size(); ++i)
            EXPECT_EQ(outMine.rows[i].productName, outReference[i].value(QStringLiteral("product_name")).toString());
    }
}

TEST_F(InventoryReportDataTest, OptionListsByName) {
    addSupplier("s-z", "Zeta");
    addSupplier("s-a", "Alpha");
    const ReportOptions suppliers = TestEnv::wait(low->fetchSupplierOptions());
    EXPECT_EQ(suppliers, (ReportOptions{{QStringLiteral("s-a"), QStringLiteral("Alpha")},
                                        {QStringLiteral("s-z"), QStringLiteral("Zeta")}}));
    EXPECT_EQ(TestEnv::wait(out->fetchSupplierOptions()), suppliers);
    EXPECT_EQ(TestEnv::wait(valuation->fetchCategoryOptions()),
              (ReportOptions{{QStringLiteral("1"), QStringLiteral("Drinks")},
                             {QStringLiteral("2"), QStringLiteral("Snacks")}}));
}
