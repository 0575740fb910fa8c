#include "core/database/kept_totals_watch.h"
#include "features/reports/data/datasources/sales_report_local_datasource.h"
#include "features/reports/presentation/cubit/sales_report_cubit.h"
#include "reports_data_fixture.h"
#include "support/test_env.h"

using namespace reports;

namespace {

class ReportRebuiltFigures : public ReportsDataFixture {};

// A report open on kept totals that the watch then rebuilds reads them again by itself, on
// the page it was on; a report never loaded, or closed, is left alone.
TEST_F(ReportRebuiltFigures, AnOpenReportReadsTheRebuiltFiguresAgain) {
    addProduct("p1", "Tea", "T1", 1, 2, 10);
    // Three days of the last week, 10 + 20 + 30 (worked out here, not by the report).
    const double revenue = 60;
    for (int i = 1; i <= 3; ++i) {
        const std::string id = "S-" + std::to_string(i);
        addSale(id, "2025-03-0" + std::to_string(i + 1) + " 10:00:00", 10 * i);
        addSaleLine(id, "p1", i, 2);
    }
    SalesReportCubit open(std::make_shared<SalesReportLocalDatasource>(db.shared()), clock());
    SalesReportCubit neverLoaded(std::make_shared<SalesReportLocalDatasource>(db.shared()), clock());
    SalesReportCubit closed(std::make_shared<SalesReportLocalDatasource>(db.shared()), clock());
    TestEnv::wait(closed.load());
    closed.close();
    db.exec("UPDATE sales_day_totals SET total = total + 150000 WHERE day = '2025-03-03'");
    TestEnv::wait(open.load());
    ASSERT_EQ(open.state().data->summary.revenue, revenue + 150000);

    KeptTotalsWatch::Options options;
    options.now = [] { return now(); };
    KeptTotalsWatch watch(db.shared(), options);
    const KeptTotalsWatch::Outcome outcome = TestEnv::wait(watch.verifyRecent());
    ASSERT_EQ(outcome.rebuilt, QStringList{QStringLiteral("sales_day_totals")});

    ASSERT_TRUE(TestEnv::waitUntil(
        [&] { return open.state().status == ReportStatus::loaded && open.state().data->summary.revenue == revenue; }));
    EXPECT_EQ(open.state().data->rows.size(), 3);
    EXPECT_EQ(neverLoaded.state().status, ReportStatus::initial);
    EXPECT_EQ(closed.state().data->summary.revenue, revenue);
}

}  // namespace
