// The dashboard's export read back from the written files: the PDF through pdftotext and
// the workbook through its sheets, and a refused password that writes nothing.

#include "dashboard_page_fixture.h"

#include "core/admin_auth/admin_auth_cubit.h"
#include "core/dependency_injection/service_locator.h"
#include "core/documents/report_export_service.h"
#include "features/dashboard/presentation/cubit/dashboard_cubit.h"
#include "support/test_admin_lock.h"
#include "support/test_env.h"
#include "support/tool_output.h"
#include "support/xlsx_cells.h"

#include <QDir>
#include <QFile>
#include <QMenu>

#include <gtest/gtest.h>

using namespace dashboard;

namespace {

class DashboardExport : public ::testing::Test, public DashboardPageFixture {
protected:
    void SetUp() override {
        TestEnv::wait(
            serviceLocator().get<AdminAuthCubit>()->changePassword(QString::fromLatin1(TestAdminLock::kPassword)));
        ReportExportService::setLocationChooser([this](const QString& name, const QString&) {
            suggested = name;
            return std::optional<QString>(out.filePath(name));
        });
        addProduct("p1", "Green tea", 2, "5", 1, "'TEA-1'");
        addProduct("p2", "Coffee beans", 40, "0", 3);
        addSale("S-100", at(0), {{"p1", 3, 5}, {"p2", 1, 20}});
        addSale("S-99", at(1), {{"p2", 2, 20}}, 0, "'completed'", "'Admin'");
        // One sale numbered by its till, the other by the short number of its id.
        db.exec("UPDATE sales SET number = 'T1-000099' WHERE id = 'S-99'");
        addSupplier("s1", "Nile Traders");
        addReceipt("E-7", "s1", at(0), 1, "p2");
    }
    void TearDown() override { ReportExportService::setLocationChooser({}); }

    QString exportNow(DashboardScreen::ExportFormat format) {
        suggested.clear();
        EXPECT_TRUE(TestEnv::wait(screen->exportAs(format)));
        return suggested.isEmpty() ? QString() : out.filePath(suggested);
    }

    QTemporaryDir out;
    QString suggested;
};

}  // namespace

TEST_F(DashboardExport, PdfHoldsTheFiguresTheWeekAndEveryTable) {
    openPage(1280);
    const QString path = exportNow(DashboardScreen::ExportFormat::pdf);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(suggested.startsWith("dashboard_") && suggested.endsWith(".pdf")) << suggested.toStdString();
    const QString text = runTool("pdftotext", {"-layout", path, "-"});
    // The day of the figures, the week ending on it, and each block with its rows (the
    // figure cards' labels are printed in capitals).
    for (const char* expected : {"Dashboard",
                                 "2026-03-29",
                                 "Today's revenue",
                                 "35.00",
                                 "Today's orders",
                                 "Last 7 days",
                                 "2026-03-23",
                                 "Sales revenue",
                                 "75.00",
                                 "Top selling products",
                                 "Green tea",
                                 "TEA-1",
                                 "Low stock alerts",
                                 "Recent sales",
                                 "S100",
                                 "Mona",
                                 "T1-000099",
                                 "Shop owner",
                                 "Recent stock receipts",
                                 "E7",
                                 "Nile Traders"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected), Qt::CaseInsensitive)) << expected << "\n"
                                                                                     << text.toStdString();
    }
}

TEST_F(DashboardExport, WorkbookHasOneSheetPerBlockWithNumericCells) {
    openPage(1280);
    const QString path = exportNow(DashboardScreen::ExportFormat::excel);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(suggested.endsWith(".xlsx"));
    const QString workbook = runTool("unzip", {"-p", path, "xl/workbook.xml"});
    EXPECT_EQ(workbook.count("<sheet "), 6) << workbook.toStdString();
    const QString figures = runTool("unzip", {"-p", path, "xl/worksheets/sheet1.xml"});
    EXPECT_TRUE(figures.contains(">Today's revenue (excl. VAT)<") ||
                figures.contains(">Today&apos;s revenue (excl. VAT)<"))
        << figures.toStdString();
    EXPECT_TRUE(figures.contains("<v>35</v>")) << figures.toStdString();
    const QString week = runTool("unzip", {"-p", path, "xl/worksheets/sheet2.xml"});
    EXPECT_EQ(week.count("<row "), 1 + 7 + 1);  // headers, the days, the total
    const QString top = runTool("unzip", {"-p", path, "xl/worksheets/sheet3.xml"});
    EXPECT_TRUE(top.contains(">Green tea<"));
    EXPECT_TRUE(top.contains(">Coffee beans<"));
    const QString low = runTool("unzip", {"-p", path, "xl/worksheets/sheet4.xml"});
    EXPECT_TRUE(low.contains(">Green tea<"));
    EXPECT_FALSE(low.contains(">Coffee beans<"));
    const QString sales = runTool("unzip", {"-p", path, "xl/worksheets/sheet5.xml"});
    EXPECT_TRUE(sales.contains(">S100<"));
    EXPECT_TRUE(sales.contains(">T1-000099<"));
    EXPECT_TRUE(sales.contains(">Shop owner<"));
    EXPECT_FALSE(sales.contains(">Admin<"));
    const QString receipts = runTool("unzip", {"-p", path, "xl/worksheets/sheet6.xml"});
    EXPECT_TRUE(receipts.contains(">Nile Traders<"));
    // The sales' and the receipts' times are date cells.
    for (int sheet : {5, 6}) EXPECT_TRUE(readXlsxSheet(path, sheet).isDate("B2")) << sheet;
}

// The button asks the password first; only a granted one offers the formats.
TEST_F(DashboardExport, TheButtonAsksThePasswordBeforeOfferingAFile) {
    openPage(1280);
    screen->exportButton()->click();
    ASSERT_TRUE(TestAdminLock::answer(false));
    TestEnv::flushEvents();
    EXPECT_EQ(screen->exportMenu(), nullptr);
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    screen->exportButton()->click();
    ASSERT_TRUE(TestAdminLock::answer(true));
    ASSERT_TRUE(TestEnv::waitUntil([this] { return screen->exportMenu() && screen->exportMenu()->isVisible(); }));
    const QList<QAction*> actions = screen->exportMenu()->actions();
    ASSERT_EQ(actions.size(), 2);
    actions[0]->trigger();  // PDF
    ASSERT_TRUE(TestEnv::waitUntil([this] { return !suggested.isEmpty() && QFile::exists(out.filePath(suggested)); }));
    EXPECT_TRUE(suggested.endsWith(".pdf"));
    // Written whole: no part file is left beside it.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{suggested});
}
