// The sales history export read back from the written files: CSV bytes, the workbook's two
// sheets, batches that together hold every selected sale, and a cancel that leaves nothing.

#include "sales_page_fixture.h"

#include "core/database/database_service.h"
#include "core/documents/report_export_service.h"
#include "core/format/currency_formatter.h"
#include "core/localization/localization.h"
#include "core/state/effective_settings.h"
#include "features/sale_history/presentation/cubit/sales_history_cubit.h"
#include "features/sale_history/presentation/widgets/sale_page_header.h"
#include "features/sale_history/presentation/widgets/sale_view_helpers.h"
#include "features/sale_history/presentation/widgets/sales_export.h"
#include "support/xlsx_cells.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <SQLiteCpp/Database.h>

#include <algorithm>
#include <iterator>

using namespace sale_history;

namespace {

QString unzip(const QString& path, const QString& member) {
    QProcess p;
    p.start("unzip", {"-p", path, member});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class SalesExportTest : public SalesPageFixture {
protected:
    void SetUp() override {
        addProduct("p2", "Green tea, large", 5, 3);
        ReportExportService::setLocationChooser([this](const QString& name, const QString&) {
            suggested = name;
            return std::optional<QString>(out.filePath(name));
        });
    }
    void TearDown() override { ReportExportService::setLocationChooser({}); }

    SalesPageQuery everything() const {
        SalesPageQuery query;
        query.pageSize = 10;
        return query;
    }

    bool exportAll(SalesExportFormat format, int batchSize, const SalesPageQuery& query) {
        return TestEnv::wait(SalesExport::run(nullptr, datasource, query, 0, format,
                                              std::make_pair(QDate(2026, 12, 1), QDate(2026, 12, 15)), batchSize));
    }

    QStringList filesLeft() const { return QDir(out.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir out;
    QString suggested;
};

}  // namespace

TEST_F(SalesExportTest, CsvHoldsEverySelectedSaleAcrossBatches) {
    for (int i = 1; i <= 25; ++i) {
        addSale(QStringLiteral("S-%1").arg(100 + i).toStdString(),
                stamp(QDateTime(QDate(2026, 12, 1), QTime(8, 0)).addSecs(i * 60)), 2.5 * i,
                {{"p1", 1, 1}, {"p2", 2, 5}});
    }
    // the same second twice: both kept, in stored order
    addSale("S-twin", stamp(QDateTime(QDate(2026, 12, 1), QTime(8, 1))), 7);
    ASSERT_TRUE(exportAll(SalesExportFormat::csv, 4, everything()));
    EXPECT_EQ(suggested, "sales_2026-12-01_2026-12-15.csv");
    const QString csv = readText(out.filePath(suggested));
    const QStringList rows = csv.split("\r\n");
    ASSERT_EQ(rows.size(), 1 + 26) << csv.toStdString();
    EXPECT_EQ(rows[0], SalesExport::saleHeaders().join(','));
    EXPECT_TRUE(rows[1].startsWith("S125,2026-12-01 08:25,")) << rows[1].toStdString();
    EXPECT_TRUE(csv.contains("STWIN,"));
    EXPECT_TRUE(csv.contains("S101,"));
    EXPECT_EQ(csv.count(QRegularExpression("^S1\\d\\d,", QRegularExpression::MultilineOption)), 25);
    EXPECT_TRUE(rows[1].endsWith(",2,3,62.50,0.00,0.00,62.50,EGP")) << rows[1].toStdString();
    EXPECT_EQ(filesLeft(), QStringList({suggested}));
}

TEST_F(SalesExportTest, WorkbookHasASheetOfSalesAndOneOfLines) {
    addSale("S-1", "2026-12-02 10:00:00", 11, {{"p1", 1, 1}, {"p2", 2, 5}});
    addSale("S-2", "2026-12-03 10:00:00", 4, {{"p1", 4, 1}}, "'card'");
    ASSERT_TRUE(exportAll(SalesExportFormat::excel, 1, everything()));
    const QString path = out.filePath(suggested);
    EXPECT_EQ(suggested, "sales_2026-12-01_2026-12-15.xlsx");
    const QString workbook = unzip(path, "xl/workbook.xml");
    EXPECT_EQ(workbook.count("<sheet "), 2) << workbook.toStdString();
    const QString sales = unzip(path, "xl/worksheets/sheet1.xml");
    const QString lines = unzip(path, "xl/worksheets/sheet2.xml");
    EXPECT_EQ(sales.count("<row "), 3);
    EXPECT_EQ(lines.count("<row "), 4);
    EXPECT_TRUE(lines.contains("Green tea, large"));
    // The method and status read as words and the time is a date, as in a spreadsheet.
    const XlsxSheet read = readXlsxSheet(path);
    EXPECT_FALSE(read.rightToLeft);
    EXPECT_EQ(read.text("A2"), "S2");  // a sale without a till's number, by its short number
    EXPECT_TRUE(read.isDate("B2"));
    EXPECT_DOUBLE_EQ(read.at("B2").value, 46359 + 10.0 / 24);  // 3 December 2026, 10:00
    EXPECT_EQ(read.text("D2"), trKey("documents.values.card"));
    EXPECT_EQ(read.text("E2"), trKey("documents.values.completed"));
    // quantity, unit price, line total and cost are numbers
    EXPECT_TRUE(lines.contains(QRegularExpression("<c r=\"F\\d\" s=\"\\d+\"><v>10</v>"))) << lines.toStdString();
    EXPECT_TRUE(sales.contains(QRegularExpression("<c r=\"K\\d\" s=\"\\d+\"><v>11</v>"))) << sales.toStdString();
}

// In Arabic the workbook reads right to left with the stored values in Arabic; the CSV keeps
// them as stored, for the programs that read it.
TEST_F(SalesExportTest, AnArabicWorkbookIsRightToLeftAndTheCsvKeepsTheStoredValues) {
    addSale("S-1", "2026-12-02 10:00:00", 11, {{"p1", 1, 1}}, "'card'");
    struct English {
        ~English() { Localization::instance().setLocale(QStringLiteral("en")); }
    } back;
    Localization::instance().setLocale(QStringLiteral("ar"));
    ASSERT_TRUE(exportAll(SalesExportFormat::excel, 10, everything()));
    for (int sheetNumber : {1, 2}) {
        EXPECT_TRUE(readXlsxSheet(out.filePath(suggested), sheetNumber).rightToLeft) << sheetNumber;
    }
    const XlsxSheet sales = readXlsxSheet(out.filePath(suggested));
    EXPECT_EQ(sales.text("A1"), trKey("documents.sales.invoice"));
    EXPECT_EQ(sales.text("D2"), QStringLiteral("بطاقة"));
    EXPECT_EQ(sales.text("E2"), QStringLiteral("مكتمل"));
    EXPECT_TRUE(sales.isDate("B2"));
    ASSERT_TRUE(exportAll(SalesExportFormat::csv, 10, everything()));
    const QStringList rows = readText(out.filePath(suggested)).split("\r\n");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[1].startsWith("S1,2026-12-02 10:00,")) << rows[1].toStdString();
    EXPECT_TRUE(rows[1].contains(",card,completed,")) << rows[1].toStdString();
}

// The PDF of the history: the figures and every selected sale, by its receipt's number, as the
// sales report prints them, across batches and pages.
TEST_F(SalesExportTest, PdfPrintsTheFiguresAndEverySelectedSale) {
    for (int i = 0; i < 60; ++i) {
        addSale(QStringLiteral("c3fa13%1-0000-4000-8000-000000000000").arg(i, 2, 10, QLatin1Char('0')).toStdString(),
                stamp(QDateTime(QDate(2026, 12, 2), QTime(9, 0)).addSecs(i * 60)), 10 + i);
    }
    SalesSummaryModel summary;
    summary.totalRevenue = 2370;
    summary.totalOrders = 60;
    QWidget parent;
    parent.show();
    const bool written =
        TestEnv::wait(SalesExport::run(&parent, datasource, everything(), 60, SalesExportFormat::pdf,
                                       std::make_pair(QDate(2026, 12, 1), QDate(2026, 12, 15)), 7, summary));
    ASSERT_TRUE(written);
    EXPECT_EQ(suggested, "sales_2026-12-01_2026-12-15.pdf");
    const QString pdf = out.filePath(suggested);
    QProcess reader;
    reader.start("pdftotext", {pdf, "-"});
    reader.waitForFinished(60000);
    const QString text = QString::fromUtf8(reader.readAllStandardOutput());
    EXPECT_TRUE(text.contains(trKey("sales.pageTitle"))) << text.toStdString();
    EXPECT_TRUE(text.contains(CurrencyFormatter::format(2370))) << text.toStdString();
    for (int i = 0; i < 60; ++i) {
        const QString number = QStringLiteral("C3FA13%1").arg(i, 2, 10, QLatin1Char('0'));
        EXPECT_TRUE(text.contains(number)) << number.toStdString();
    }
    EXPECT_TRUE(text.contains(trKey("documents.values.cash"))) << text.toStdString();
    EXPECT_FALSE(text.contains("0000-4000"));
    reader.start("pdfinfo", {pdf});
    reader.waitForFinished(60000);
    EXPECT_TRUE(QString::fromUtf8(reader.readAllStandardOutput()).contains(QRegularExpression("Pages:\\s+[2-9]")));
    EXPECT_EQ(filesLeft(), QStringList({suggested}));
}

TEST_F(SalesExportTest, FiltersAndSearchChooseTheRows) {
    addSale("IN-RANGE", "2026-12-02 10:00:00", 1);
    addSale("OUT-OF-RANGE", "2026-11-02 10:00:00", 1);
    addSale("CARD-SALE", "2026-12-02 11:00:00", 1, {{"p1", 1, 1}}, "'card'");
    SalesPageQuery query = everything();
    query.from = QStringLiteral("2026-12-01 00:00:00");
    query.to = QStringLiteral("2026-12-31 23:59:59");
    query.paymentMethod = PaymentMethod::cash;
    ASSERT_TRUE(exportAll(SalesExportFormat::csv, 10, query));
    const QString csv = readText(out.filePath(suggested));
    EXPECT_TRUE(csv.contains("INRANGE"));
    EXPECT_FALSE(csv.contains("OUTOFRAN"));
    EXPECT_FALSE(csv.contains("CARDSALE"));
}

TEST_F(SalesExportTest, CancellingLeavesNoFile) {
    for (int i = 0; i < 40; ++i) addSale("C-" + std::to_string(i), "2026-12-02 10:00:00", 1);
    QWidget parent;
    parent.show();
    bool done = false;
    bool written = true;
    auto runner = [&]() -> QCoro::Task<> {
        written =
            co_await SalesExport::run(&parent, datasource, everything(), 40, SalesExportFormat::excel, std::nullopt, 1);
        done = true;
    };
    // The dialog runs the export's steps while it updates, so it is cancelled from a timer
    // that fires among them, as a click would.
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &parent, [&] {
        if (auto* progress = parent.findChild<QProgressDialog*>("SalesExportProgress"); progress && !seen) {
            seen = true;
            progress->cancel();
        }
    });
    poll.start(0);
    runner();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return done; }));
    EXPECT_TRUE(seen);
    EXPECT_FALSE(written);
    EXPECT_EQ(suggested, "sales_all.xlsx");
    EXPECT_TRUE(filesLeft().isEmpty()) << filesLeft().join(' ').toStdString();
}

TEST_F(SalesExportTest, ThePageExportsWhatItsFiltersSelect) {
    seedThisMonth(3);
    addSale("last-year", "2020-01-01 10:00:00", 5);
    openPage();
    screen->header()->setExportBatchSize(2);
    auto exporting = screen->header()->exportSales(SalesExportFormat::csv);
    ASSERT_TRUE(answerAdminPassword(true));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !screen->header()->isExporting() && !suggested.isEmpty(); }));
    const QString csv = readText(out.filePath(suggested));
    EXPECT_EQ(csv.split("\r\n").size(), 4) << csv.toStdString();
    EXPECT_FALSE(csv.contains("last-year"));
    EXPECT_TRUE(suggested.startsWith("sales_")) << suggested.toStdString();
    EXPECT_TRUE(snackText().startsWith(trKey("documents.savedTo", {{"path", ""}}))) << snackText().toStdString();
}

TEST_F(SalesExportTest, ThePageOffersItsHistoryAsAPdfWithItsFigures) {
    seedThisMonth(3);
    openPage();
    const QList<QAction*> entries = screen->header()->exportMenu()->actions();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[2]->text(), trKey("documents.asPdf"));
    const auto* loaded = std::get_if<SalesHistoryLoaded>(&screen->cubit()->state());
    ASSERT_NE(loaded, nullptr);
    const QString revenue = CurrencyFormatter::format(loaded->summary.totalRevenue);
    entries[2]->trigger();
    ASSERT_TRUE(answerAdminPassword(true));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !screen->header()->isExporting() && !suggested.isEmpty(); }));
    ASSERT_TRUE(suggested.endsWith(".pdf")) << suggested.toStdString();
    QProcess reader;
    reader.start("pdftotext", {out.filePath(suggested), "-"});
    reader.waitForFinished(60000);
    const QString text = QString::fromUtf8(reader.readAllStandardOutput());
    EXPECT_TRUE(text.contains(revenue)) << revenue.toStdString() << "\n" << text.toStdString();
    EXPECT_TRUE(text.contains(trKey("sales.summaryRevenueExclVatLabel").toUpper())) << text.toStdString();
}

// A count of lines and a sum of quantities are two figures: weighed lines keep their
// fractions in the list, the figures and the export, which names each sale's currency.
TEST_F(SalesExportTest, LinesAreCountedAndQuantitiesAddedWithTheirFractions) {
    const struct {
        const char* id;
        std::vector<Line> lines;
        int count;
        const char* sum;  // as the CSV writes it
    } cases[] = {
        {"S-1", {{"p1", 1.25, 4}, {"p2", 3, 5}}, 2, "4.25"},
        {"S-2", {{"p1", 10, 1}, {"p2", 4.25, 5}}, 2, "14.25"},
        {"S-3", {{"p1", 20.5, 1}, {"p2", 0.5, 5}}, 2, "21"},
        {"S-4", {{"p1", 0.125, 8}}, 1, "0.125"},
        {"S-5", {{"p1", 2, 1}, {"p2", 3, 5}, {"p1", 1, 1}}, 3, "6"},
    };
    int lines = 0;
    double units = 0;
    for (const auto& c : cases) {
        addSale(c.id, "2026-12-02 10:00:00", 10, c.lines);
        lines += c.count;
        for (const Line& line : c.lines) units += line.quantity;
    }
    for (const bool kept : {true, false}) {
        // Set aside, the kept totals leave the figures to the rows themselves.
        if (!kept) TestEnv::wait(db.service().run([](SQLite::Database& c) { DatabaseService::setKeptTotalsAside(c); }));
        const auto page = TestEnv::wait(datasource->getSalesPage(everything(), true));
        ASSERT_TRUE(page.isSuccess()) << page.error().message.toStdString();
        EXPECT_EQ(page.data().summary.totalItems, lines) << kept;
        EXPECT_DOUBLE_EQ(page.data().summary.totalQuantity, units) << kept;
        for (const auto& c : cases) {
            const auto sale = std::find_if(page.data().sales.begin(), page.data().sales.end(),
                                           [&c](const SaleModel& s) { return s.saleId == QLatin1String(c.id); });
            ASSERT_NE(sale, page.data().sales.end()) << c.id;
            EXPECT_EQ(sale->items.size(), c.count) << c.id;
            EXPECT_EQ(quantityText(sale->totalQuantity()), QString::fromLatin1(c.sum)) << c.id;
        }
    }

    ASSERT_TRUE(exportAll(SalesExportFormat::csv, 2, everything()));
    const QStringList rows = readText(out.filePath(suggested)).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), qsizetype(1 + std::size(cases)));
    const QStringList headers = rows[0].split(',');
    const qsizetype countAt = headers.indexOf(trKey("documents.sales.lines"));
    const qsizetype sumAt = headers.indexOf(trKey("documents.sales.quantity"));
    const qsizetype currencyAt = headers.indexOf(trKey("documents.sales.currency"));
    ASSERT_GE(countAt, 0);
    ASSERT_GE(sumAt, 0);
    ASSERT_GE(currencyAt, 0);
    for (const auto& c : cases) {
        const auto row = std::find_if(rows.begin(), rows.end(), [&c](const QString& r) {
            return r.startsWith(QString::fromLatin1(c.id).remove(u'-') + u',');
        });
        ASSERT_NE(row, rows.end()) << c.id;
        const QStringList cells = row->split(',');
        EXPECT_EQ(cells[countAt], QString::number(c.count)) << c.id;
        EXPECT_EQ(cells[sumAt], QString::fromLatin1(c.sum)) << c.id;
        EXPECT_EQ(cells[currencyAt], EffectiveSettings::current().currencyCode) << c.id;
    }
}

// Each sale goes out under the number the history shows, its seller under the name people read
// and, part of it given back, as partly refunded: in the CSV as a stored value, in the workbook in
// the user's words.
TEST_F(SalesExportTest, SalesGoOutByTheirNumbersSellersAndStatusesAsTheHistoryShowsThem) {
    const std::string plain = "c3fa13b0-1111-4000-8000-000000000001";
    addSale(plain, "2026-12-02 10:00:00", 4, {{"p1", 2, 1}, {"p2", 2, 1}});
    addSale("numbered-sale", "2026-12-03 10:00:00", 5, {{"p1", 1, 5}});
    addSale("given-back", "2026-12-04 10:00:00", 1, {{"p1", 1, 1}});
    db.exec("UPDATE sales SET number = 'T1-000007' WHERE id = 'numbered-sale'");
    db.exec("UPDATE sales SET cashier_name = 'Admin' WHERE id = '" + plain + "'");
    const QString plainId = QString::fromStdString(plain);
    ASSERT_TRUE(TestEnv::wait(datasource->refundLines(plainId, {{plainId + "-1", 1}})).isSuccess());
    ASSERT_TRUE(TestEnv::wait(datasource->refundSale(QStringLiteral("given-back"))).isSuccess());

    ASSERT_TRUE(exportAll(SalesExportFormat::csv, 2, everything()));
    const QString csv = readText(out.filePath(suggested));
    EXPECT_FALSE(csv.contains("1111-4000")) << csv.toStdString();
    QHash<QString, QStringList> byNumber;
    for (const QString& row : csv.split("\r\n", Qt::SkipEmptyParts).mid(1))
        byNumber.insert(row.section(',', 0, 0), row.split(','));
    ASSERT_EQ(byNumber.size(), 3) << csv.toStdString();
    struct Expected {
        const char* number;
        QString seller;
        const char* status;
    };
    const Expected expected[] = {{"C3FA13B0", QStringLiteral("Shop owner"), "partially_refunded"},
                                 {"T1-000007", QStringLiteral("Mona"), "completed"},
                                 {"GIVENBAC", QStringLiteral("Mona"), "refunded"}};
    for (const Expected& e : expected) {
        ASSERT_TRUE(byNumber.contains(e.number)) << e.number << ' ' << csv.toStdString();
        EXPECT_EQ(byNumber[e.number][2], e.seller) << e.number;
        EXPECT_EQ(byNumber[e.number][4], e.status) << e.number;
    }

    struct English {
        ~English() { Localization::instance().setLocale(QStringLiteral("en")); }
    } back;
    Localization::instance().setLocale(QStringLiteral("ar"));
    ASSERT_TRUE(exportAll(SalesExportFormat::excel, 10, everything()));
    const XlsxSheet sales = readXlsxSheet(out.filePath(suggested));
    int found = 0;
    for (int row = 2; row <= 4; ++row) {
        if (sales.text(QStringLiteral("A%1").arg(row)) != QStringLiteral("C3FA13B0")) continue;
        ++found;
        EXPECT_EQ(sales.text(QStringLiteral("C%1").arg(row)), QStringLiteral("صاحب المتجر"));
        EXPECT_EQ(sales.text(QStringLiteral("E%1").arg(row)), QStringLiteral("مسترد جزئيًا"));
    }
    EXPECT_EQ(found, 1);
    const XlsxSheet lines = readXlsxSheet(out.filePath(suggested), 2);
    QStringList invoices;
    for (int row = 2; row <= 6; ++row) invoices << lines.text(QStringLiteral("A%1").arg(row));
    invoices.sort();
    EXPECT_EQ(invoices, QStringList({"", "C3FA13B0", "C3FA13B0", "GIVENBAC", "T1-000007"}));
}
