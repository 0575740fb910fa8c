// CSV and XLSX encoding and writing, read back from the real files.

#include "features/reports/data/services/report_export_service.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <limits>

using namespace reports;

namespace {

QByteArray run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return p.readAllStandardOutput();
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ReportExport : public ::testing::Test {
protected:
    void TearDown() override { ReportExportService::setLocationChooser({}); }

    // Answers `path` to the save dialog and remembers what it suggested.
    void choose(std::optional<QString> path) {
        ReportExportService::setLocationChooser([this, path](const QString& name, const QString& extension) {
            suggested = name;
            suggestedExtension = extension;
            return path;
        });
    }

    QTemporaryDir dir;
    QString suggested;
    QString suggestedExtension;
};

}  // namespace

TEST(ReportCsv, QuotesOnlyFieldsThatNeedIt) {
    struct Case {
        QString in, out;
    };
    const std::vector<Case> cases = {
        {"plain", "plain"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"carriage\rreturn", "\"carriage\rreturn\""},
        {" leading", "\" leading\""},
        {"trailing ", "\"trailing \""},
        {"in side", "in side"},
        {QStringLiteral("مبيعات"), QStringLiteral("مبيعات")},
    };
    for (const Case& c : cases) EXPECT_EQ(ReportExportService::csvField(c.in), c.out) << c.in.toStdString();
}

TEST(ReportCsv, RowsJoinedByCrLfWithoutATrailingBreak) {
    const QByteArray csv =
        ReportExportService::encodeCsv({"Invoice", "Total"}, {{"S-1", "10.00"}, {"S-2", "1,200.50"}});
    EXPECT_EQ(csv, QByteArray("Invoice,Total\r\nS-1,10.00\r\nS-2,\"1,200.50\""));
    EXPECT_EQ(ReportExportService::encodeCsv({"Only", "Header"}, {}), QByteArray("Only,Header"));
    // UTF-8 without a byte-order mark.
    EXPECT_EQ(ReportExportService::encodeCsv({QStringLiteral("é")}, {}), QByteArray("\xC3\xA9"));
}

TEST(ReportValueTexts, FixedAndDates) {
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    for (const Case& c : {Case{12.345, 1, "12.3"}, Case{7.6, 0, "8"}, Case{-3.5, 2, "-3.50"}, Case{1234567.891, 2, "1234567.89"},
                          Case{std::numeric_limits<double>::quiet_NaN(), 2, "NaN"}, Case{1e21, 2, "1e+21"}}) {
        EXPECT_EQ(ReportExportService::fixed(c.value, c.decimals), QString::fromLatin1(c.text)) << c.value;
    }
    EXPECT_EQ(ReportExportService::formatDate(QDateTime(QDate(2025, 3, 5), QTime(9, 7))), "2025-03-05");
}

TEST_F(ReportExport, CsvWritesTheChosenFile) {
    const QString path = dir.filePath("page.csv");
    choose(path);
    const bool written = TestEnv::wait(ReportExportService::exportCsv(nullptr, "profit_report", {"A", "B"}, {{"1", "x,y"}}));
    EXPECT_TRUE(written);
    EXPECT_EQ(suggested, "profit_report.csv");
    EXPECT_EQ(suggestedExtension, "csv");
    EXPECT_EQ(readAll(path), QByteArray("A,B\r\n1,\"x,y\""));
    // Replaces a file already there.
    TestEnv::wait(ReportExportService::exportCsv(nullptr, "profit_report", {"C"}, {}));
    EXPECT_EQ(readAll(path), QByteArray("C"));
}

TEST_F(ReportExport, CancelledDialogWritesNothing) {
    choose(std::nullopt);
    EXPECT_FALSE(TestEnv::wait(ReportExportService::exportCsv(nullptr, "low_stock", {"A"}, {{"1"}})));
    EXPECT_EQ(suggested, "low_stock.csv");
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(ReportExport, UnwritableTargetFailsAndLeavesNoFile) {
    // A folder that is a file stops everyone; a read-only folder stops all but root.
    QFile blocker(dir.filePath("not_a_folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString locked = dir.filePath("locked");
    ASSERT_TRUE(QDir().mkpath(locked));
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QStringList targets = {QDir(blocker.fileName()).filePath("sales_report_all.csv")};
    if (geteuid() != 0) targets << QDir(locked).filePath("sales_report_all.csv");
    for (const QString& path : targets) {
        choose(path);
        bool threw = false;
        try {
            TestEnv::wait(ReportExportService::exportCsv(nullptr, "sales_report_all", {"A"}, {{"1"}}));
        } catch (const ReportExportError& e) {
            threw = true;
            EXPECT_FALSE(QString::fromUtf8(e.what()).isEmpty());
        }
        EXPECT_TRUE(threw) << path.toStdString();
        EXPECT_FALSE(QFileInfo::exists(path));
    }
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(QDir(locked).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(ReportExport, WorkbookHasOneNamedSheetOfTextCells) {
    const QString path = dir.filePath("all.xlsx");
    choose(path);
    const QStringList headers = {"Invoice ID", "Date & time", "Cashier", "Payment method", "Subtotal",
                                 "Discount",   "Tax",         "Grand total", "Status"};
    ReportExportService::Rows rows = {
        {"S-1", "2026-03-05 09:07", "Mona", "cash", "100.00", "0.00", "14.00", "114.00", "completed"},
        {"S-2", "2026-03-05 10:00", "", "", "5.50", "0.50", "0.00", "5.00", "refunded"}};
    EXPECT_TRUE(TestEnv::wait(ReportExportService::exportExcel(nullptr, "sales_report_all", headers, rows, "Sales Report")));
    EXPECT_EQ(suggested, "sales_report_all.xlsx");
    EXPECT_EQ(suggestedExtension, "xlsx");

    const QString listing = QString::fromUtf8(run("unzip", {"-Z1", path}));
    const QStringList sheets = listing.split('\n').filter(QRegularExpression("^xl/worksheets/sheet\\d+\\.xml$"));
    EXPECT_EQ(sheets, QStringList({"xl/worksheets/sheet1.xml"}));
    const QString workbook = QString::fromUtf8(run("unzip", {"-p", path, "xl/workbook.xml"}));
    EXPECT_EQ(workbook.count("<sheet "), 1);
    EXPECT_TRUE(workbook.contains("name=\"Sales Report\"")) << workbook.toStdString();

    const QString sheet = QString::fromUtf8(run("unzip", {"-p", path, "xl/worksheets/sheet1.xml"}));
    const auto cells = QRegularExpression("<c [^>]*>").globalMatch(sheet);
    int count = 0;
    for (auto it = cells; it.hasNext();) {
        const QString cell = it.next().captured();
        EXPECT_TRUE(cell.contains("t=\"s\"")) << cell.toStdString();
        ++count;
    }
    // Nine header cells and nine of the first row; the empty cashier and method of the
    // second row are empty strings.
    EXPECT_GE(count, 9 * 2 + 7);
    EXPECT_EQ(sheet.count("<row "), 3);
    const QString strings = QString::fromUtf8(run("unzip", {"-p", path, "xl/sharedStrings.xml"}));
    EXPECT_TRUE(strings.contains("114.00"));
    EXPECT_TRUE(strings.contains("Grand total"));
}

TEST_F(ReportExport, ArabicSheetName) {
    const QString path = dir.filePath("ar.xlsx");
    choose(path);
    EXPECT_TRUE(TestEnv::wait(
        ReportExportService::exportExcel(nullptr, "sales_report_page_1", {"a"}, {}, QStringLiteral("تقرير المبيعات"))));
    const QString workbook = QString::fromUtf8(run("unzip", {"-p", path, "xl/workbook.xml"}));
    EXPECT_TRUE(workbook.contains(QStringLiteral("name=\"تقرير المبيعات\"")));
}

TEST(ReportExcel, BadSheetNameFailsToEncode) {
    try {
        ReportExportService::encodeExcel({"a"}, {}, QStringLiteral("bad[name]"));
        FAIL() << "expected a failure";
    } catch (const ReportExportError& e) {
        EXPECT_STREQ(e.what(), "Failed to encode Excel workbook.");
    }
}
