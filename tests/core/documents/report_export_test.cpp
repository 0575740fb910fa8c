// CSV and XLSX encoding and writing, read back from the real files.

#include "core/documents/document_files.h"
#include "core/documents/report_export_service.h"
#include "core/localization/localization.h"
#include "core/state/effective_settings.h"
#include "core/widgets/app_snack_bar.h"
#include "support/test_env.h"
#include "support/tool_output.h"
#include "support/xlsx_cells.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <limits>

namespace {

// Exports reports as CSV and XLSX and checks the bytes and cells that come out, mostly by reading
// the written files back. In the fixture's export tests a chooser stands in for the save dialog:
// it notes the suggested name and returns the path or the cancellation the test prepared.
// Workbooks are opened with unzip or readXlsxSheet, some written through the export service and
// some row by row through XlsxStreamWriter, which is closed before its file is read. Chooser,
// folder opener, settings and locale outlive a single test, so they are put back after use.
// readAll gives empty bytes for a file it cannot open.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// TearDown takes the chooser away after each test, since it is kept by the service and writes into
// members of this fixture.
class ReportExport : public ::testing::Test {
protected:
    void TearDown() override { ReportExportService::setLocationChooser({}); }

    // Answers `path` to the save dialog and remembers what it suggested.
    void choose(std::optional<QString> path) {
        // The path is captured by value and the chooser stays in place, so several exports in one
        // test get the same answer. An empty optional stands for a cancelled dialog.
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

// Commas, quotes, line breaks of either kind and blanks at the ends call for quoting, and a quote
// inside is doubled. A blank in the middle, an empty text and Arabic letters do not.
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
    // The second total is quoted because of its thousands comma; without the quotes it would read
    // as two fields.
    const QByteArray csv =
        ReportExportService::encodeCsv({"Invoice", "Total"}, {{"S-1", "10.00"}, {"S-2", "1,200.50"}});
    EXPECT_EQ(csv, QByteArray("Invoice,Total\r\nS-1,10.00\r\nS-2,\"1,200.50\""));
    // With no rows the header stands alone, again without a line break after it.
    EXPECT_EQ(ReportExportService::encodeCsv({"Only", "Header"}, {}), QByteArray("Only,Header"));
    // UTF-8 without a byte-order mark.
    EXPECT_EQ(ReportExportService::encodeCsv({QStringLiteral("é")}, {}), QByteArray("\xC3\xA9"));
}

// Rounds or pads to the asked decimals (7.6 with none gives 8, -3.5 with two gives -3.50) and puts
// no separators between thousands. NaN and very large numbers still give a text: 1e21 switches to
// exponent form.
TEST(ReportValueTexts, FixedAndDates) {
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    for (const Case& c :
         {Case{12.345, 1, "12.3"}, Case{7.6, 0, "8"}, Case{-3.5, 2, "-3.50"}, Case{1234567.891, 2, "1234567.89"},
          Case{std::numeric_limits<double>::quiet_NaN(), 2, "NaN"}, Case{1e21, 2, "1e+21"}}) {
        EXPECT_EQ(ReportExportService::fixed(c.value, c.decimals), QString::fromLatin1(c.text)) << c.value;
    }
    // The time of day is dropped, and month and day are padded to two digits.
    EXPECT_EQ(ReportExportService::formatDate(QDateTime(QDate(2025, 3, 5), QTime(9, 7))), "2025-03-05");
}

TEST_F(ReportExport, CsvWritesTheChosenFile) {
    const QString path = dir.filePath("page.csv");
    choose(path);
    const bool written =
        TestEnv::wait(ReportExportService::exportCsv(nullptr, "profit_report", {"A", "B"}, {{"1", "x,y"}}));
    EXPECT_TRUE(written);
    // The caller passes a bare name; the service adds the extension to the suggestion and also
    // hands it over separately, without the dot.
    EXPECT_EQ(suggested, "profit_report.csv");
    EXPECT_EQ(suggestedExtension, "csv");
    EXPECT_EQ(readAll(path), QByteArray("A,B\r\n1,\"x,y\""));
    // Replaces a file already there.
    TestEnv::wait(ReportExportService::exportCsv(nullptr, "profit_report", {"C"}, {}));
    EXPECT_EQ(readAll(path), QByteArray("C"));
}

// A cancelled dialog gives false and no exception, unlike a failed write; the suggestion was made
// all the same.
TEST_F(ReportExport, CancelledDialogWritesNothing) {
    choose(std::nullopt);
    EXPECT_FALSE(TestEnv::wait(ReportExportService::exportCsv(nullptr, "low_stock", {"A"}, {{"1"}})));
    EXPECT_EQ(suggested, "low_stock.csv");
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(ReportExport, UnwritableTargetFailsAndLeavesNoFile) {
    // A folder that is a file stops everyone; a read-only folder stops all but root.
    QFile blocker(dir.filePath("not_a_folder"));
    // An ordinary file used as the parent folder makes the path impossible for any user.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString locked = dir.filePath("locked");
    ASSERT_TRUE(QDir().mkpath(locked));
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QStringList targets = {QDir(blocker.fileName()).filePath("sales_report_all.csv")};
    // Root may write in spite of the folder's permissions, so this target would not fail for it.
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
        // Checked for each target after the exception: a failed export must not leave a file that
        // looks like a report.
        EXPECT_FALSE(QFileInfo::exists(path));
    }
    // Write permission comes back so that the temporary folder can be removed with its content.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Hidden files count too, so a temporary file left behind by the failed write would be found.
    EXPECT_TRUE(QDir(locked).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(ReportExport, WorkbookHasOneNamedSheetWithNumbersAsNumbers) {
    const QString path = dir.filePath("all.xlsx");
    choose(path);
    const QStringList headers = {"Invoice ID", "Date & time", "Cashier",     "Payment method", "Subtotal",
                                 "Discount",   "Tax",         "Grand total", "Status",         "Margin"};
    // The kinds go with the headers by position, ten of each; a shifted entry would turn a text
    // column into numbers.
    const std::vector<ColumnKind> kinds = {
        ColumnKind::id,     ColumnKind::text,   ColumnKind::text,   ColumnKind::text, ColumnKind::number,
        ColumnKind::number, ColumnKind::number, ColumnKind::number, ColumnKind::text, ColumnKind::number};
    // The last column is a number column with two special values: 12.3% must become the number
    // 12.3 with the sign in its format, while n/a is no number and stays text.
    ReportExportService::Rows rows = {
        {"S-1", "2026-03-05 09:07", "Mona", "cash", "100.00", "0.00", "14.00", "114.00", "completed", "12.3%"},
        {"S-2", "2026-03-05 10:00", "", "", "5.50", "0.50", "0.00", "-5.00", "refunded", "n/a"}};
    EXPECT_TRUE(TestEnv::wait(
        ReportExportService::exportExcel(nullptr, "sales_report_all", headers, rows, "Sales Report", kinds)));
    EXPECT_EQ(suggested, "sales_report_all.xlsx");
    EXPECT_EQ(suggestedExtension, "xlsx");

    // -Z1 lists the archive's entries by name, one to a line, which the filter relies on.
    const QString listing = runTool("unzip", {"-Z1", path});
    const QStringList sheets = listing.split('\n').filter(QRegularExpression("^xl/worksheets/sheet\\d+\\.xml$"));
    EXPECT_EQ(sheets, QStringList({"xl/worksheets/sheet1.xml"}));
    const QString workbook = runTool("unzip", {"-p", path, "xl/workbook.xml"});
    // The blank after the word keeps the enclosing sheets element out of the count.
    EXPECT_EQ(workbook.count("<sheet "), 1);
    EXPECT_TRUE(workbook.contains("name=\"Sales Report\"")) << workbook.toStdString();

    const QString sheet = runTool("unzip", {"-p", path, "xl/worksheets/sheet1.xml"});
    // The header row and the two data rows.
    EXPECT_EQ(sheet.count("<row "), 3);
    // Money, tax and margin are numeric cells (no t attribute) holding the values.
    for (const char* value : {"<v>100</v>", "<v>114</v>", "<v>14</v>", "<v>5.5</v>", "<v>-5</v>", "<v>12.3</v>"}) {
        EXPECT_TRUE(sheet.contains(
            QRegularExpression(QStringLiteral("<c r=\"[A-Z]+\\d+\" s=\"\\d+\">") + QRegularExpression::escape(value))))
            << value;
    }
    // Texts stay texts, numbers written as texts nowhere.
    EXPECT_TRUE(sheet.contains("completed"));
    EXPECT_TRUE(sheet.contains("Grand total"));
    EXPECT_TRUE(sheet.contains("n/a"));
    // The amount must not appear as it was passed in, with its two decimals: the cell holds 114
    // and the format adds the zeros.
    EXPECT_FALSE(sheet.contains(">114.00<"));
    // Two decimals shown for money, one and a percent sign for the margin.
    const QString styles = runTool("unzip", {"-p", path, "xl/styles.xml"});
    EXPECT_TRUE(styles.contains("formatCode=\"0.00\"")) << styles.toStdString();
    // The percent sign is quoted in the format so that it is shown as it is; an unquoted one would
    // make a spreadsheet multiply the value by 100. The quotes are escaped because this is XML.
    EXPECT_TRUE(styles.contains("formatCode=\"0.0&quot;%&quot;\"")) << styles.toStdString();
}

TEST_F(ReportExport, LongSheetContinuesOnAFurtherSheetUnderTheSameHeaders) {
    const QString path = dir.filePath("long.xlsx");
    {
        // The limit of 4 rows includes the header, so three data rows fit on a sheet and the seven
        // below need three sheets.
        XlsxStreamWriter writer(path, 4);
        writer.addSheet("Sales", {"Invoice", "Total"}, {ColumnKind::id, ColumnKind::number});
        for (int i = 1; i <= 7; ++i) writer.appendRow({QStringLiteral("S-%1").arg(i), QStringLiteral("%1.00").arg(i)});
        // A new sheet ends the run of continued ones and starts with its own headers and name.
        writer.addSheet("Lines", {"Product"});
        writer.appendRow({"Tea"});
        writer.close();
        // Three sheets for the sales and one for the lines.
        EXPECT_EQ(writer.sheetCount(), 4);
    }
    const QString workbook = runTool("unzip", {"-p", path, "xl/workbook.xml"});
    EXPECT_TRUE(workbook.contains("name=\"Sales\""));
    EXPECT_TRUE(workbook.contains("name=\"Sales (2)\""));
    EXPECT_TRUE(workbook.contains("name=\"Sales (3)\""));
    EXPECT_TRUE(workbook.contains("name=\"Lines\""));
    // Three rows under the header on each full sheet: 3 + 3 + 1.
    const QStringList rowsPerSheet = {"S-1", "S-4", "S-7"};
    for (int s = 1; s <= 3; ++s) {
        const QString xml = runTool("unzip", {"-p", path, QStringLiteral("xl/worksheets/sheet%1.xml").arg(s)});
        EXPECT_TRUE(xml.contains("Invoice")) << s;
        EXPECT_TRUE(xml.contains(rowsPerSheet[s - 1])) << s;
        // Full sheets have the header and three rows; the last has the header and the one row left
        // over.
        EXPECT_EQ(xml.count("<row "), s < 3 ? 4 : 2) << s;
    }
}

TEST_F(ReportExport, WrittenFileIsAnnouncedWithItsFolder) {
    QWidget window;
    window.resize(800, 600);
    window.show();
    QString opened;
    // Replaces the folder opener, so the click below records the folder and does not open a window
    // on the desktop.
    Documents::setFolderOpener([&opened](const QString& folder) { opened = folder; });
    const QString path = dir.filePath("page.csv");
    choose(path);
    // A real parent window is passed here, unlike in the other exports, because the message is
    // shown on it.
    EXPECT_TRUE(TestEnv::wait(ReportExportService::exportCsv(&window, "page", {"A"}, {{"1"}})));
    QWidget* message = AppSnackBar::current(&window);
    ASSERT_NE(message, nullptr);
    auto* open = message->findChild<QAbstractButton*>("AppSnackBarAction");
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->text(), "Open folder");
    open->click();
    // The folder that holds the file is opened, not the file itself.
    EXPECT_EQ(opened, QFileInfo(path).absolutePath());
    Documents::setFolderOpener({});
}

// Both ends are named, a range of a single day names it once, and invalid dates add nothing to the
// name.
TEST(ReportExportNames, RangeInTheFileName) {
    EXPECT_EQ(ReportExportService::rangeName("sales", QDate(2026, 12, 1), QDate(2026, 12, 15)),
              "sales_2026-12-01_2026-12-15");
    EXPECT_EQ(ReportExportService::rangeName("sales", QDate(2026, 12, 1), QDate(2026, 12, 1)), "sales_2026-12-01");
    EXPECT_EQ(ReportExportService::rangeName("sales", QDate(), QDate()), "sales");
}

// ASCII letters, digits, dashes and underscores are kept, and any other character becomes one
// underscore: the six of ../../ give six, after the one that follows the prefix. Arabic letters
// count by character, not by byte, so five letters and a blank also give six. An invalid day is
// left out.
TEST(ReportExportNames, ARecordsIdMakesASafeName) {
    const struct {
        const char* id;
        QDate day;
        const char* expected;
    } cases[] = {
        {"ADJ-17_b", QDate(2026, 3, 9), "note_ADJ-17_b_2026-03-09"},
        {"../../etc/passwd", QDate(2026, 3, 9), "note_______etc_passwd_2026-03-09"},
        {"a b:c*?\\d", QDate(2026, 3, 9), "note_a_b_c___d_2026-03-09"},
        {"إيصال 5", QDate(2026, 3, 9), "note_______5_2026-03-09"},
        {"r1", QDate(), "note_r1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReportExportService::recordName("note", QString::fromUtf8(c.id), c.day), c.expected) << c.id;
}

// A sheet without rows or column kinds is still written, and its name keeps its Arabic letters.
TEST_F(ReportExport, ArabicSheetName) {
    const QString path = dir.filePath("ar.xlsx");
    choose(path);
    EXPECT_TRUE(TestEnv::wait(
        ReportExportService::exportExcel(nullptr, "sales_report_page_1", {"a"}, {}, QStringLiteral("تقرير المبيعات"))));
    const QString workbook = runTool("unzip", {"-p", path, "xl/workbook.xml"});
    EXPECT_TRUE(workbook.contains(QStringLiteral("name=\"تقرير المبيعات\"")));
}

TEST(ReportExcel, SheetNamesExcelRefusesAreCleaned) {
    const QByteArray bytes = ReportExportService::encodeExcel({"a"}, {}, QStringLiteral("bad[name]/x"));
    EXPECT_FALSE(bytes.isEmpty());
    // Each refused character turns into one blank, so the bracket and slash side by side leave
    // two.
    EXPECT_EQ(XlsxStreamWriter::sheetName("bad[name]/x"), "bad name  x");
    // Excel allows at most 31 characters in a sheet name; longer ones are cut.
    EXPECT_EQ(XlsxStreamWriter::sheetName(QString(40, 'a')).size(), 31);
    // Nothing usable is left of a blank name, so a fixed one takes its place.
    EXPECT_EQ(XlsxStreamWriter::sheetName(" "), "Sheet");
}

TEST(ReportExcel, UnwritablePathFailsToEncode) {
    QTemporaryDir dir;
    // The constructor, addSheet and close are all inside the try, so the test does not depend on
    // which of them reports the missing folder.
    try {
        XlsxStreamWriter writer(dir.filePath("missing/folder/x.xlsx"));
        writer.addSheet("a", {"a"});
        writer.close();
        FAIL() << "expected a failure";
    } catch (const ReportExportError& e) {
        EXPECT_STREQ(e.what(), "Failed to encode Excel workbook.");
    }
}

TEST_F(ReportExport, MoneyTakesTheSettingsDecimalsIntoTextAndCellFormat) {
    struct Case {
        int decimals;
        const char* text;
        const char* format;
    };
    // With no decimals the test looks for the cell's value, 12, and not for a format; this is why
    // the check below accepts a match in either the styles or the sheet.
    const Case cases[] = {
        {3, "12.250", "formatCode=\"0.000\""}, {0, "12", "<v>12</v>"}, {2, "12.25", "formatCode=\"0.00\""}};
    for (const Case& c : cases) {
        EffectiveSettingsValues values;
        values.decimalPlaces = c.decimals;
        // Set before the text is made and the writer is created, so both work with the decimals of
        // this case.
        EffectiveSettings::instance().set(values);
        EXPECT_EQ(ReportExportService::money(12.25), c.text) << c.decimals;
        const QString path = dir.filePath(QStringLiteral("money_%1.xlsx").arg(c.decimals));
        XlsxStreamWriter writer(path);
        writer.addSheet("Money", {"Total"}, {ColumnKind::number});
        writer.appendRow({ReportExportService::money(12.25)});
        writer.close();
        const QString styles = runTool("unzip", {"-p", path, "xl/styles.xml"});
        const QString sheet = runTool("unzip", {"-p", path, "xl/worksheets/sheet1.xml"});
        EXPECT_TRUE(styles.contains(c.format) || sheet.contains(c.format)) << c.decimals << styles.toStdString();
    }
    // The settings are shared by the whole program, so the defaults are put back for later tests.
    EffectiveSettings::instance().set(EffectiveSettingsValues{});
}

// A date column's days and times become date cells (what a spreadsheet cannot hold as a
// date stays text), a value column reads in the reader's language, and an Arabic workbook
// reads right to left.
TEST_F(ReportExport, DatesAreDateCellsValuesAreTranslatedAndArabicSheetsRunRightToLeft) {
    // The destructor sets English again when the test ends, also when it is left early.
    struct English {
        ~English() { Localization::instance().setLocale(QStringLiteral("en")); }
    } back;
    for (const char* locale : {"en", "ar"}) {
        SCOPED_TRACE(locale);
        Localization::instance().setLocale(QString::fromLatin1(locale));
        const QString path = dir.filePath(QStringLiteral("dates_%1.xlsx").arg(QLatin1String(locale)));
        XlsxStreamWriter writer(path);
        writer.addSheet("Sales", {"When", "Method"}, {ColumnKind::date, ColumnKind::value});
        // Rows are numbered from 2 in the sheet, below the header: the first entry is A2 and B2,
        // the last A7 and B7.
        const struct {
            const char* when;
            const char* method;
        } rows[] = {{"2026-12-03 10:00", "cash"}, {"2026-12-03", "card"}, {"2026-12-03 10:00:30", "mixed"},
                    {"-", "unheard-of"},          {"2026-02-30", "cash"}, {"1899-12-31", "cash"}};
        for (const auto& row : rows) writer.appendRow({QString::fromLatin1(row.when), QString::fromLatin1(row.method)});
        writer.close();
        const XlsxSheet sheet = readXlsxSheet(path);
        EXPECT_EQ(sheet.rightToLeft, QLatin1String(locale) == QLatin1String("ar"));
        EXPECT_TRUE(sheet.isDate("A2"));
        // A spreadsheet counts days, and 3 December 2026 is day 46359; ten o'clock adds 10/24 of a
        // day. The entry without a time gives the whole number and a format without hours.
        EXPECT_DOUBLE_EQ(sheet.at("A2").value, 46359 + 10.0 / 24);
        EXPECT_EQ(sheet.at("A2").format, "yyyy-mm-dd hh:mm");
        EXPECT_TRUE(sheet.isDate("A3"));
        EXPECT_DOUBLE_EQ(sheet.at("A3").value, 46359);
        EXPECT_EQ(sheet.at("A3").format, "yyyy-mm-dd");
        EXPECT_TRUE(sheet.isDate("A4"));
        // These stay text: a dash, a 30 February that does not exist, and a day before 1900.
        for (const char* text : {"A5", "A6", "A7"}) EXPECT_FALSE(sheet.at(text).number) << text;
        EXPECT_EQ(sheet.text("A5"), "-");
        EXPECT_EQ(sheet.text("B2"), trKey("documents.values.cash"));
        EXPECT_EQ(sheet.text("B3"), trKey("documents.values.card"));
        // A value without a translation is written as it came, in both languages.
        EXPECT_EQ(sheet.text("B5"), "unheard-of");
    }
}
