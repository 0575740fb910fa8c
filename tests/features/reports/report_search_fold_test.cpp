#include "core/utils/sql_row.h"
#include "features/reports/data/datasources/inventory_valuation_local_datasource.h"
#include "features/reports/data/datasources/low_stock_local_datasource.h"
#include "features/reports/data/datasources/supplier_purchases_local_datasource.h"
#include "reports_data_fixture.h"
#include "support/search_fold_cases.h"
#include "support/test_env.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QSet>

using namespace reports;

namespace {

class ReportSearchFold : public ReportsDataFixture {
protected:
    // The product names a report's statement lists.
    QSet<QString> names(const SqlFragment& statement, const char* column) {
        return TestEnv::wait(db.service().run([statement, column](SQLite::Database& c) {
            SQLite::Statement query(c, statement.sql.toStdString());
            for (int i = 0; i < statement.args.size(); ++i) SqlRow::bind(query, i + 1, statement.args[i]);
            QSet<QString> found;
            while (query.executeStep()) found << SqlRow::toMap(query).value(QLatin1String(column)).toString();
            return found;
        }));
    }
};

// Through the product index and over the products themselves, short searches and long.
TEST_F(ReportSearchFold, ProductReportsFindArabicNamesHoweverKeyed) {
    int n = 0;
    for (const auto& c : SearchFoldCases::cases())
        addProduct("p" + std::to_string(++n), c.name.toStdString(), std::nullopt, 1, 1, 2, 5);
    auto f = filters();
    for (const bool indexed : {true, false}) {
        for (const auto& c : SearchFoldCases::cases()) {
            SCOPED_TRACE(std::string(c.what) + (indexed ? ", indexed" : ", plain"));
            f.searchQuery = c.search;
            const SqlFragment valued = InventoryValuationLocalDatasource::whereClause(f, indexed);
            EXPECT_EQ(
                names(InventoryValuationLocalDatasource::rowsStatement(valued, 1, true, std::nullopt), "product_name"),
                QSet<QString>{c.name});
            const auto& low = LowStockLocalDatasource::queries();
            EXPECT_EQ(names(low.rows(low.where(f, indexed), 1), "product_name"), QSet<QString>{c.name});
        }
        f.searchQuery = SearchFoldCases::nowhere();
        EXPECT_TRUE(names(InventoryValuationLocalDatasource::rowsStatement(
                              InventoryValuationLocalDatasource::whereClause(f, indexed), 1, true, std::nullopt),
                          "product_name")
                        .isEmpty());
    }
}

// The supplier purchases report searches its suppliers' names alike.
TEST_F(ReportSearchFold, SupplierNamesAreFoundHoweverKeyed) {
    int n = 0;
    for (const auto& c : SearchFoldCases::cases()) {
        const std::string id = "s" + std::to_string(++n);
        addSupplier(id, c.name.toStdString());
        addReceipt("r" + std::to_string(n), id, "2025-03-04 09:00:00");
    }
    auto f = filters();
    for (const auto& c : SearchFoldCases::cases()) {
        f.searchQuery = c.search;
        const SqlFragment where = SupplierPurchasesLocalDatasource::whereClause(f);
        EXPECT_EQ(names({QStringLiteral("SELECT sup.company_name AS name FROM stock_entries se JOIN suppliers sup ON "
                                        "sup.id = se.supplier_id ") +
                             where.sql,
                         where.args},
                        "name"),
                  QSet<QString>{c.name})
            << c.what;
    }
}

// A product renamed is found by its new name alone: the index follows the name.
TEST_F(ReportSearchFold, TheIndexFollowsARename) {
    addProduct("p1", "أحمد", std::nullopt, 1, 1, 0, 5);
    db.exec("UPDATE products SET name = 'مكتبة' WHERE id = 'p1'");
    auto f = filters();
    for (const char* search : {"احمد", "مكتبه"}) {
        f.searchQuery = QString::fromUtf8(search);
        const SqlFragment valued = InventoryValuationLocalDatasource::whereClause(f, true);
        EXPECT_EQ(names(InventoryValuationLocalDatasource::rowsStatement(valued, 1, true, std::nullopt), "product_name")
                      .size(),
                  f.searchQuery == QStringLiteral("مكتبه") ? 1 : 0)
            << search;
    }
}

}  // namespace
