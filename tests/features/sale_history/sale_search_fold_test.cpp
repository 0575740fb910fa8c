#include "core/utils/sql_row.h"
#include "sales_fixture.h"
#include "support/search_fold_cases.h"
#include "support/test_env.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace {

using namespace sale_history;
using Reading = SaleHistoryDatasource::SearchReading;

class SaleSearchFold : public SalesFixture {
protected:
    void SetUp() override {
        int n = 0;
        for (const auto& c : SearchFoldCases::cases()) {
            ++n;
            // Letters alone in the ids and codes: a search for digits finds the name only.
            const std::string product = "f" + std::string(1, char('a' + n));
            addProduct(product, c.name.toStdString());
            addSale(saleId(n), "2026-03-0" + std::to_string(1 + n % 9) + " 12:00:00", 2, {{product, 1, 2}});
        }
    }

    static std::string saleId(int n) { return "SALE-" + std::string(1, char('a' + n)); }

    // The sales a summary statement counts.
    int orders(const SaleHistoryDatasource::Statement& statement) {
        return TestEnv::wait(db.service().run([statement](SQLite::Database& c) {
            SQLite::Statement query(c, statement.sql.toStdString());
            for (int i = 0; i < statement.args.size(); ++i) SqlRow::bind(query, i + 1, statement.args[i]);
            if (!query.executeStep()) return -1;
            return int(SqlRow::toMap(query).value(QStringLiteral("sales")).toDouble());
        }));
    }
};

// Every way the history reads a search: line by line, through the matching products or
// their sales, over the kept sale rows, or from the lines without the kept set; and the page.
TEST_F(SaleSearchFold, EachWayOfReadingFindsTheSaleOfTheNameHoweverKeyed) {
    struct Way {
        const char* what;
        bool kept;
        Reading reading;
    };
    const Way ways[] = {{"line by line", true, Reading::byLine},
                        {"by the matching products", true, Reading::byProducts},
                        {"by their sales", true, Reading::bySales},
                        {"by the kept sale rows", true, Reading::bySaleRows},
                        {"from the lines", false, Reading::byLine}};
    int n = 0;
    for (const auto& c : SearchFoldCases::cases()) {
        ++n;
        SalesPageQuery query;
        query.searchQuery = c.search;
        for (const Way& way : ways)
            EXPECT_EQ(orders(SaleHistoryDatasource::summaryStatement(query, way.kept, false, way.reading)), 1)
                << c.what << ", " << way.what;
        const auto page = TestEnv::wait(datasource->getSalesPage(query, true));
        ASSERT_TRUE(page.isSuccess()) << page.error().message.toStdString();
        ASSERT_EQ(page.data().sales.size(), 1) << c.what;
        EXPECT_EQ(page.data().sales.front().saleId, QString::fromStdString(saleId(n))) << c.what;
    }
    SalesPageQuery nowhere;
    nowhere.searchQuery = SearchFoldCases::nowhere();
    for (const Way& way : ways)
        EXPECT_EQ(orders(SaleHistoryDatasource::summaryStatement(nowhere, way.kept, false, way.reading)), 0)
            << way.what;
}

}  // namespace
