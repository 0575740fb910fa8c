// The printed report, written as a PDF through the dialog-free path and read back with
// the poppler tools.

#include "core/documents/report_print_service.h"
#include "support/tool_output.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace {

QString pageText(const QString& pdf, int page) {
    return runTool("pdftotext", {"-layout", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
}

PrintableReport report(int rows, const QString& title = QStringLiteral("Sales Report")) {
    PrintableReport r;
    r.title = title;
    r.subtitle = QStringLiteral("Revenue, orders and transactions");
    auto cards = std::make_shared<PrintableSummaryCards>();
    cards->cards = {{"Total revenue", "EGP 100"},
                    {"Orders", "1"},
                    {"Avg. order value", "EGP 100"},
                    {"Gross profit", "EGP 40"},
                    {"Tax collected", "EGP 14"}};
    auto table = std::make_shared<PrintableTable>();
    table->title = QStringLiteral("Transaction log (current page)");
    table->headers = {"Invoice ID", "Date & time", "Cashier",     "Payment method", "Subtotal",
                      "Discount",   "Tax",         "Grand total", "Status"};
    for (int i = 0; i < rows; ++i) {
        table->rows.push_back({QStringLiteral("S-%1").arg(1000 + i), "2026-03-05 09:07", "Mona", "cash", "100.00",
                               "0.00", "14.00", "114.00", "completed"});
    }
    r.sections = {cards, table};
    return r;
}

// Pixels of the dark header fill in a band of a rendered page.
int darkHeaderPixels(const QImage& page, int fromY, int toY) {
    int n = 0;
    for (int y = fromY; y < std::min(toY, page.height()); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            if (std::abs(c.red() - 0x37) < 6 && std::abs(c.green() - 0x47) < 6 && std::abs(c.blue() - 0x4F) < 6) ++n;
        }
    }
    return n;
}

const QDateTime kGenerated(QDate(2026, 3, 5), QTime(9, 7, 42));

}  // namespace

TEST(ReportPrint, DateTimeText) {
    EXPECT_EQ(ReportPrintService::formatDateTime(QDateTime(QDate(2025, 3, 5), QTime(9, 7, 3))), "2025-03-05 09:07");
    EXPECT_EQ(ReportPrintService::formatDateTime(QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59))),
              "2025-12-31 23:59");
}

TEST(ReportPrint, OnePageA4WithHeaderCardsAndFooter) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("one.pdf");
    EXPECT_EQ(ReportPrintService::writePdf(report(3), pdf, kGenerated), 1);
    const QString info = runTool("pdfinfo", {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts")))
        << info.toStdString();
    const QString text = pageText(pdf, 1);
    EXPECT_TRUE(text.contains("Store"));
    EXPECT_TRUE(text.contains("2026-03-05 09:07"));
    EXPECT_TRUE(text.contains("Sales Report"));
    EXPECT_TRUE(text.contains("TOTAL REVENUE"));
    EXPECT_TRUE(text.contains("TAX COLLECTED"));
    EXPECT_TRUE(text.contains("EGP 14"));
    EXPECT_TRUE(text.contains("S-1002"));
    EXPECT_TRUE(text.contains("Page 1 of 1"));
}

TEST(ReportPrint, LongTableRepeatsItsHeaderAndCountsPages) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("long.pdf");
    const int pages = ReportPrintService::writePdf(report(120), pdf, kGenerated);
    ASSERT_GE(pages, 2);
    EXPECT_TRUE(runTool("pdfinfo", {pdf}).contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages))));
    int rowsSeen = 0;
    for (int page = 1; page <= pages; ++page) {
        const QString text = pageText(pdf, page);
        EXPECT_TRUE(text.contains(QStringLiteral("Page %1 of %2").arg(page).arg(pages))) << page;
        EXPECT_TRUE(text.contains("Store")) << page;
        EXPECT_TRUE(text.contains("2026-03-05 09:07")) << page;
        EXPECT_EQ(text.count("Grand total"), 1) << page;
        rowsSeen += text.count(QRegularExpression("S-1\\d\\d\\d"));
    }
    EXPECT_EQ(rowsSeen, 120);

    // The header row is drawn dark on every page the table spans.
    const QString prefix = dir.filePath("page");
    runTool("pdftoppm", {"-r", "36", "-png", pdf, prefix});
    for (int page = 1; page <= pages; ++page) {
        QImage image(QStringLiteral("%1-%2.png").arg(prefix).arg(page));
        if (image.isNull()) image.load(QStringLiteral("%1-%2.png").arg(prefix).arg(page, 2, 10, QLatin1Char('0')));
        ASSERT_FALSE(image.isNull()) << page;
        EXPECT_GT(darkHeaderPixels(image, 0, image.height() / 3), 100) << page;
    }
}

TEST(ReportPrint, EmptyTablePrintsItsHeaderRowAlone) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("empty.pdf");
    EXPECT_EQ(ReportPrintService::writePdf(report(0), pdf, kGenerated), 1);
    const QString text = pageText(pdf, 1);
    EXPECT_TRUE(text.contains("Grand total"));
    EXPECT_FALSE(text.contains("S-1"));
}

TEST(ReportPrint, UnknownSectionsAddNothing) {
    struct Other : PrintableSection {};
    PrintableReport r = report(1);
    r.sections.insert(r.sections.begin(), std::make_shared<Other>());
    QTemporaryDir dir;
    EXPECT_EQ(ReportPrintService::writePdf(r, dir.filePath("other.pdf"), kGenerated), 1);
}

TEST(ReportPrint, ArabicTextUsesAFontThatCoversIt) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("ar.pdf");
    PrintableReport r = report(2, QStringLiteral("تقرير المبيعات"));
    ReportPrintService::writePdf(r, pdf, kGenerated, true);
    const QString fonts = runTool("pdffonts", {pdf});
    EXPECT_TRUE(fonts.contains("Arabic")) << fonts.toStdString();
    // Joined text comes back as typed, not as the letters' contextual forms.
    const QString text = pageText(pdf, 1);
    EXPECT_FALSE(text.contains(QChar(0xFEE4))) << "medial meem";
    EXPECT_TRUE(text.contains(QStringLiteral("المبيعات")));
    if (const QString keep = qEnvironmentVariable("AMBREL_SCREENSHOT_DIR"); !keep.isEmpty()) {
        QFile::copy(pdf, keep + "/sales_report_print_ar.pdf");
        runTool("pdftoppm", {"-r", "80", "-png", "-f", "1", "-l", "1", pdf, keep + "/sales_report_print_ar"});
    }
}

TEST(ReportPrint, ArabicTextReadsBackAsTyped) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("ar_typed.pdf");
    PrintableReport r = report(2, QStringLiteral("تقرير المبيعات"));
    r.storeName = QStringLiteral("متجر الأمل");
    r.subtitle = QStringLiteral("الإيرادات (الكل) والطلبات");
    ReportPrintService::writePdf(r, pdf, kGenerated, true);
    const QString text = pageText(pdf, 1);
    EXPECT_TRUE(text.contains(QStringLiteral("تقرير المبيعات"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("متجر الأمل"))) << text.toStdString();
    // Lam-alef ligatures read as their two letters.
    EXPECT_TRUE(text.contains(QStringLiteral("الإيرادات"))) << text.toStdString();
    for (const QChar c : text) EXPECT_FALSE(c.unicode() >= 0xFE70 && c.unicode() <= 0xFEFF) << "presentation form";
    // Still a valid file to the strict reader.
    EXPECT_TRUE(runTool("pdfinfo", {pdf}).contains(QRegularExpression("Pages:\\s+1\\n")));
}

TEST(ReportPrint, HeaderNamesTheStoreThePeriodAndTheDocument) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("named.pdf");
    PrintableReport r = report(1);
    r.storeName = QStringLiteral("Corner Shop");
    r.subtitle = QStringLiteral("Profit of the finest shelf");
    r.period = ReportPrintService::formatPeriod(QDate(2026, 12, 1), QDate(2026, 12, 15));
    ReportPrintService::writePdf(r, pdf, kGenerated);
    const QString text = pageText(pdf, 1);
    EXPECT_TRUE(text.contains("Corner Shop"));
    EXPECT_FALSE(text.contains("Store"));
    // Ligatures of the Latin font read as their letters.
    EXPECT_TRUE(text.contains("Profit of the finest shelf")) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("01/12/2026 – 15/12/2026"))) << text.toStdString();
    EXPECT_TRUE(text.contains("05/03/2026 09:07"));
    const QString info = runTool("pdfinfo", {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Sales Report 01/12/2026 – 15/12/2026\\n"))))
        << info.toStdString();
}

TEST(ReportPrint, CellsKeepTheirWholeTextAndLongIdsAreShortened) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("cells.pdf");
    PrintableReport r;
    r.title = QStringLiteral("Adjustments");
    auto table = std::make_shared<PrintableTable>();
    table->headers = {"Id", "Reason", "Status", "Value", "Qty", "Cost", "Price", "Total", "Tax"};
    table->kinds = {ColumnKind::id,     ColumnKind::text,   ColumnKind::text,   ColumnKind::number, ColumnKind::number,
                    ColumnKind::number, ColumnKind::number, ColumnKind::number, ColumnKind::number};
    const QString longId = QStringLiteral("3f2b9c1e-7a41-4d2e-9b8f-0c6d5e4a3b21-extra-long-identifier");
    table->rows.push_back({longId, "Damaged in transport after the storm hit the warehouse", "completed", "0.00",
                           "1234567.89", "1234567.89", "1234567.89", "1234567.89", "1234567.89"});
    r.sections = {table};
    ReportPrintService::writePdf(r, pdf, kGenerated);
    const QString text = pageText(pdf, 1);
    EXPECT_TRUE(text.contains("completed")) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression("\\b0\\.00\\b"))) << text.toStdString();
    EXPECT_EQ(text.count("1234567.89"), 5) << text.toStdString();
    EXPECT_FALSE(text.contains(longId));
    EXPECT_TRUE(text.contains(QStringLiteral("…"))) << text.toStdString();
}

TEST(ReportPrint, UnwritableTargetIsNotAvailable) {
    QTemporaryDir dir;
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_THROW(ReportPrintService::writePdf(report(1), dir.filePath("file/out.pdf"), kGenerated),
                 PrintingNotAvailableException);
}

TEST(ReportPrint, ExceptionText) {
    const PrintingNotAvailableException e(QStringLiteral("no printer"));
    EXPECT_STREQ(e.what(), "PrintingNotAvailableException: no printer");
}

namespace {

struct PrintedWord {
    QString text;
    QRectF box;
};

std::vector<PrintedWord> printedWords(const QString& pdf) {
    const QString xml = runTool("pdftotext", {"-bbox", pdf, "-"});
    static const QRegularExpression word(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>");
    std::vector<PrintedWord> words;
    for (auto it = word.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        words.push_back({m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                               QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return words;
}

}  // namespace

// An Arabic sales log: every header keeps its words whole however narrow its numbers make
// the column, and the amounts stand at the right of their cells, decimal points in a line.
TEST(ReportPrint, ArabicHeadersStayWholeAndAmountsLineUpAtTheRight) {
    PrintableReport r;
    r.title = QStringLiteral("تقرير المبيعات");
    auto table = std::make_shared<PrintableTable>();
    table->headers = {"رقم الفاتورة", "التاريخ والوقت", "الكاشير",        "طريقة الدفع", "المجموع الفرعي",
                      "الخصم",        "الضريبة",        "الإجمالي الكلي", "الحالة"};
    table->kinds = {ColumnKind::id,     ColumnKind::date,   ColumnKind::text,   ColumnKind::value, ColumnKind::number,
                    ColumnKind::number, ColumnKind::number, ColumnKind::number, ColumnKind::value};
    for (int i = 0; i < 12; ++i) {
        const bool large = i % 4 == 0;
        table->rows.push_back({QStringLiteral("c3fa13b0-9d2e-4c1a-8f00-0123456789%1").arg(i, 2, 10, QLatin1Char('0')),
                               QStringLiteral("2026-12-10 09:%1").arg(i, 2, 10, QLatin1Char('0')), "مدير",
                               i % 3 ? "cash" : "card", large ? "1295.00" : "19.00", "0.00", large ? "194.25" : "2.85",
                               large ? "1489.25" : "21.85", "completed"});
    }
    r.sections = {table};
    QTemporaryDir dir;
    const QString pdf = dir.filePath("ar.pdf");
    ASSERT_EQ(ReportPrintService::writePdf(r, pdf, kGenerated, true), 1);
    const std::vector<PrintedWord> words = printedWords(pdf);

    // The tax column: where its figures stand; its header's letters above them, on one line.
    QRectF figures;
    double firstFigure = 1e9;
    std::vector<double> rightEdges;
    for (const PrintedWord& w : words) {
        if (w.text != "194.25" && w.text != "2.85") continue;
        figures = figures.isNull() ? w.box : figures.united(w.box);
        firstFigure = std::min(firstFigure, w.box.top());
        rightEdges.push_back(w.box.right());
    }
    ASSERT_FALSE(figures.isNull());
    std::set<int> headerLines;
    for (const PrintedWord& w : words) {
        const QPointF centre = w.box.center();
        // Above the first figure, below the page's own header.
        if (centre.y() >= firstFigure || centre.y() < firstFigure - 50) continue;
        if (centre.x() < figures.left() - 4 || centre.x() > figures.right() + 4) continue;
        if (!w.text.contains(QRegularExpression("[\\x{0600}-\\x{06FF}\\x{FE70}-\\x{FEFF}]"))) continue;
        headerLines.insert(qRound(w.box.top()));
    }
    EXPECT_EQ(headerLines.size(), 1u) << "the tax header broke over lines";
    const auto [lowest, highest] = std::minmax_element(rightEdges.begin(), rightEdges.end());
    EXPECT_LT(*highest - *lowest, 0.5) << "figures not aligned at the right";
    // The words of the translated values are there, not the stored names.
    EXPECT_TRUE(std::none_of(words.begin(), words.end(), [](const PrintedWord& w) { return w.text == "cash"; }));
}
