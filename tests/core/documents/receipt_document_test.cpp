// Receipts written as PDF files and read back with the poppler tools.

#include "core/documents/receipt_document.h"
#include "core/documents/receipt_printer.h"
#include "core/format/currency_formatter.h"
#include "core/localization/localization.h"
#include "core/state/effective_settings.h"
#include "support/scoped_settings.h"
#include "support/test_env.h"
#include "support/tool_output.h"

#include <QFile>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// The text as a reader gets it, in one normal form: joined Arabic may come back as
// presentation forms, wrapped in direction marks.
QString normal(const QString& text) {
    // Covers the direction marks, the embeddings and overrides, and the isolates. Being static,
    // the pattern is compiled once.
    static const QRegularExpression marks(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
    // NFKC turns Arabic presentation forms back into their base letters and no-break spaces into
    // plain ones. Expected texts go through the same function, or the two sides could differ in
    // form alone.
    return text.normalized(QString::NormalizationForm_KC).remove(marks);
}

QString textOf(const QString& pdf) { return normal(runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")})); }

// Right-to-left lines come back with their words in the reader's order, and a blank
// between a number and its currency may go: each word of the expected text is there.
bool hasWords(const QString& text, const QString& expected) {
    // The order and the neighbours of the words are not checked, and an expected text without any
    // words passes.
    for (const QString& word : normal(expected).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        if (!text.contains(word)) return false;
    return true;
}

// The amounts agree with each other: 3 × 7.5 + 12 = 34.5, 14 % of that is 4.83, and the total is
// 39.33. Tests rely on these sums, so change them together.
ReceiptData sample(bool refunded = false) {
    ReceiptData r;
    r.storeName = QStringLiteral("Corner Shop");
    r.address = QStringLiteral("12 Nile Street, Cairo");
    r.phone = QStringLiteral("0100 000 0000");
    r.taxNumber = QStringLiteral("TX-556");
    r.header = QStringLiteral("Welcome back");
    r.invoiceNumber = QStringLiteral("6f1c2b9e-0000-4000-8000-000000000001");
    r.time = QDateTime(QDate(2026, 3, 4), QTime(10, 15));
    r.cashier = QStringLiteral("Mona");
    r.lines = {{QStringLiteral("Mineral Water 1.5 L"), 3, 7.5, 22.5}, {QStringLiteral("Green tea"), 1, 12, 12}};
    r.subtotal = 34.5;
    r.taxPercent = 14;
    r.taxAmount = 4.83;
    r.total = 39.33;
    r.paymentMethod = QStringLiteral("Split payment");
    // The two parts add up to the total, 20 + 19.33 = 39.33. Cash of 50 given for a part of 20
    // makes the change of 30 that the test expects; the card part has no amount given.
    r.payments = {{QStringLiteral("Cash"), 20, 50}, {QStringLiteral("Card"), 19.33, std::nullopt}};
    r.footer = QStringLiteral("Thank you for shopping");
    r.refunded = refunded;
    return r;
}

// One paper with the page width its PDF must have. The name labels failures and also becomes the
// file name.
struct PaperCase {
    ReceiptPaper paper;
    double widthMm;
    const char* name;
};
// The label test picks these entries by index to pair them with margins, so their order matters.
const PaperCase kPapers[] = {
    {ReceiptPaper::roll58, 58, "58 mm"},
    {ReceiptPaper::roll80, 80, "80 mm"},
    {ReceiptPaper::a4, 210, "A4"},
};

// Gives each test a temporary folder for its PDFs. The locale goes back to English in TearDown,
// which also runs when an assertion ends the test early.
class ReceiptDocumentTest : public ::testing::Test {
protected:
    void TearDown() override { Localization::instance().setLocale(QStringLiteral("en")); }
    QString write(const ReceiptData& receipt, ReceiptPaper paper, bool rtl, const char* name) {
        const QString path = dir.filePath(QString::fromLatin1(name) + QStringLiteral(".pdf"));
        // A wrong result is recorded as a failure, but the path is still returned and the caller
        // goes on to read it. Writing twice under one name in a test targets the same file.
        EXPECT_EQ(ReceiptDocument::writePdf(receipt, paper, path, rtl), 1) << name;
        return path;
    }
    QTemporaryDir dir;
};

// Looks for the same texts on all three papers, then measures the page. The amounts are formatted
// by CurrencyFormatter and most labels come from trKey, so the test follows changes to either.
TEST_F(ReceiptDocumentTest, EveryPaperCarriesTheStoreLinesTotalsPaymentAndFooterAsText) {
    Localization::instance().setLocale(QStringLiteral("en"));
    for (const PaperCase& c : kPapers) {
        SCOPED_TRACE(c.name);
        const QString pdf = write(sample(), c.paper, false, c.name);
        const QString text = textOf(pdf);
        for (const QString& expected : {QStringLiteral("Corner Shop"),
                                        QStringLiteral("12 Nile Street, Cairo"),
                                        QStringLiteral("Tel: 0100 000 0000"),
                                        QStringLiteral("Tax no.: TX-556"),
                                        QStringLiteral("Welcome back"),
                                        QStringLiteral("04/03/2026 10:15"),
                                        QStringLiteral("Mona"),
                                        QStringLiteral("Mineral Water 1.5 L"),
                                        QStringLiteral("Green tea"),
                                        trKey("receipt.subtotal"),
                                        trKey("receipt.tax", {{"percent", "14"}}),
                                        trKey("receipt.total"),
                                        CurrencyFormatter::format(22.5),
                                        CurrencyFormatter::format(39.33),
                                        CurrencyFormatter::format(19.33),
                                        trKey("receipt.cashGiven"),
                                        CurrencyFormatter::format(50),
                                        trKey("receipt.change"),
                                        CurrencyFormatter::format(30),
                                        QStringLiteral("Split payment"),
                                        QStringLiteral("Thank you for shopping")})
            EXPECT_TRUE(text.contains(normal(expected))) << expected.toStdString() << "\n" << text.toStdString();
        // The sale's id may wrap on a narrow roll; its pieces are all there.
        EXPECT_TRUE(QString(text).remove(QRegularExpression(QStringLiteral("\\s"))).contains(sample().invoiceNumber));
        // The sample is not refunded unless asked for, so the mark must be missing here; the
        // Arabic test and the bare receipt check that it does appear.
        EXPECT_FALSE(text.contains(trKey("receipt.refunded")));
        // A roll is one page of the roll's width, as long as its content; A4 is A4.
        const QString info = runTool(QStringLiteral("pdfinfo"), {pdf});
        const QRegularExpression size(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts"));
        const auto match = size.match(info);
        ASSERT_TRUE(match.hasMatch()) << info.toStdString();
        // pdfinfo gives points, 72 to the inch of 25.4 mm: a width of 164.4 pt is 58 mm.
        const double widthMm = match.captured(1).toDouble() * 25.4 / 72;
        const double heightMm = match.captured(2).toDouble() * 25.4 / 72;
        EXPECT_NEAR(widthMm, c.widthMm, 0.5);
        if (c.paper == ReceiptPaper::a4) {
            EXPECT_NEAR(heightMm, 297, 0.5);
        } else {
            // The length of a roll depends on its content, so it is held between two bounds and
            // not to one value.
            EXPECT_GT(heightMm, 60);
            EXPECT_LT(heightMm, 297);
        }
    }
}

// The sample's day, 4 March, shows the order of day and month: 03/04 is month first, where the
// default format of the test above prints 04/03.
TEST_F(ReceiptDocumentTest, TheSaleTimeFollowsTheDateFormatAndClock) {
    Localization::instance().setLocale(QStringLiteral("en"));
    const ScopedSettings settings;
    const struct {
        const char* dateFormat;
        const char* timeFormat;
        const char* printed;
    } cases[] = {{"MM/DD/YYYY", "12-hour", "03/04/2026 10:15 AM"}, {"YYYY-MM-DD", "24-hour", "2026-03-04 10:15"}};
    for (const auto& c : cases) {
        settings.dates(c.dateFormat, c.timeFormat);
        // The file gets a short name because the slashes of MM/DD/YYYY would be taken as folders.
        const QString text = textOf(write(sample(), ReceiptPaper::a4, false, c.dateFormat[0] == 'M' ? "us" : "iso"));
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.printed))) << c.printed << "\n" << text.toStdString();
    }
}

TEST_F(ReceiptDocumentTest, ArabicPrintsAsJoinedRightToLeftText) {
    Localization::instance().setLocale(QStringLiteral("ar"));
    // Refunded, so that the translated mark is printed too. The second line keeps its English
    // name, which puts both scripts on one receipt.
    ReceiptData receipt = sample(true);
    receipt.storeName = QStringLiteral("متجر الزاوية");
    receipt.lines.front().name = QStringLiteral("مياه معدنية");
    receipt.footer = QStringLiteral("شكرا لزيارتكم");
    // trKey answers in the current language, so this has to come after the locale is set.
    receipt.paymentMethod = trKey("receipt.paymentSplit");
    for (const PaperCase& c : kPapers) {
        SCOPED_TRACE(c.name);
        const QString text = textOf(write(receipt, c.paper, true, c.name));
        // Arabic letters come back as letters, not as pictures of them.
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("[\\x{0600}-\\x{06FF}]{3,}"))))
            << text.toStdString();
        for (const QString& expected :
             {receipt.storeName, receipt.lines.front().name, receipt.footer, trKey("receipt.total"),
              trKey("receipt.subtotal"), trKey("receipt.refunded"), trKey("receipt.paymentSplit"),
              trKey("receipt.cashGiven"), CurrencyFormatter::format(39.33), QStringLiteral("Green tea")})
            EXPECT_TRUE(hasWords(text, expected)) << expected.toStdString() << "\n" << text.toStdString();
    }
}

// Empties the optional fields and checks that their labels go as well, so no label is left without
// a value.
TEST_F(ReceiptDocumentTest, WhatIsNotGivenIsNotPrinted) {
    Localization::instance().setLocale(QStringLiteral("en"));
    ReceiptData receipt = sample(true);
    receipt.address.clear();
    receipt.phone.clear();
    receipt.taxNumber.clear();
    receipt.cashier.clear();
    // The tax amount stays at 4.83; without a percent the tax line must still be left out.
    receipt.taxPercent.reset();
    receipt.paymentMethod = QStringLiteral("Card");
    // Without payment parts there is no cash given and no change to print.
    receipt.payments.clear();
    receipt.footer.clear();
    const QString text = textOf(write(receipt, ReceiptPaper::roll80, false, "bare"));
    EXPECT_TRUE(text.contains(trKey("receipt.refunded")));
    for (const QString& absent :
         {QStringLiteral("Tel:"), QStringLiteral("Tax no."), trKey("receipt.cashier"), QStringLiteral("Tax ("),
          trKey("receipt.cashGiven"), trKey("receipt.change"), QStringLiteral("Thank you")})
        EXPECT_FALSE(text.contains(absent)) << absent.toStdString();
}

TEST_F(ReceiptDocumentTest, ThePrinterWritesThePdfTheDialogChoseAndACancelWritesNothing) {
    const QString path = dir.filePath(QStringLiteral("chosen.pdf"));
    // The override answers in place of the dialog: a path means print to that file, an empty
    // optional means cancelled.
    ReceiptPrinter::setDialogOverride([path] { return std::optional<QString>(path); });
    const ReceiptPrinter::Result printed =
        TestEnv::wait(ReceiptPrinter::print(nullptr, sample(), ReceiptPaper::roll58));
    EXPECT_EQ(printed.outcome, ReceiptPrinter::Outcome::printed);
    EXPECT_EQ(printed.file, path);
    EXPECT_TRUE(textOf(path).contains(QStringLiteral("Corner Shop")));
    // Removed so that the check after the cancelled print can tell whether a file came back.
    QFile::remove(path);
    ReceiptPrinter::setDialogOverride([] { return std::optional<QString>(); });
    // The override is asked here too, although this call is the one that prints without asking.
    EXPECT_EQ(TestEnv::wait(ReceiptPrinter::printWithoutAsking(nullptr, sample(), ReceiptPaper::a4)).outcome,
              ReceiptPrinter::Outcome::cancelled);
    EXPECT_FALSE(QFile::exists(path));
    // The override is held outside the fixture, so it is cleared here or it would answer for later
    // tests.
    ReceiptPrinter::setDialogOverride({});
}

// A word of a written page as pdftotext -bbox gives it (an Arabic word comes letter by letter).
struct PlacedWord {
    QString text;
    QRectF box;
    bool arabic() const {
        // The second range holds the Arabic presentation forms, so a letter counts as Arabic in
        // either form.
        return text.contains(QRegularExpression(QStringLiteral("[\\x{0600}-\\x{06FF}\\x{FB50}-\\x{FEFF}]")));
    }
    // The baseline, from the share of the box above it in the word's font, which the PDF
    // writer took from the same font metrics.
    double baseline() const {
        QFont font;
        font.setFamily(arabic() ? QStringLiteral("Noto Sans Arabic") : QStringLiteral("Noto Sans"));
        // Any size would do, since just the ratio of ascent to height is used. With an ascent of
        // 80 and a descent of 20, a box 10 high with its top at 50 has its baseline at 50 + 10 ×
        // 0.8 = 58.
        font.setPixelSize(100);
        const QFontMetricsF metrics(font);
        return box.top() + box.height() * metrics.ascent() / (metrics.ascent() + metrics.descent());
    }
};

// Boxes are in points with y growing downwards from the top of the page, so top and bottom of a
// QRectF mean what they say.
std::vector<PlacedWord> placedWords(const QString& pdf) {
    const QString xml = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // The pattern depends on the order in which pdftotext writes the four attributes; with another
    // order nothing would match and the list would be empty.
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    std::vector<PlacedWord> words;
    for (auto it = word.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        const QPointF topLeft(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF bottomRight(m.captured(3).toDouble(), m.captured(4).toDouble());
        words.push_back({normal(m.captured(5)), QRectF(topLeft, bottomRight)});
    }
    return words;
}

TEST_F(ReceiptDocumentTest, ArabicLabelsSitAtTheStartOfTheirRowOnTheValuesBaseline) {
    Localization::instance().setLocale(QStringLiteral("ar"));
    const ScopedSettings settings;
    // Starts from the current values so that the currency is all that changes.
    EffectiveSettingsValues values = EffectiveSettings::current();
    values.currencyCode = QStringLiteral("SAR");
    values.currencySymbol = QStringLiteral("ر.س");
    EffectiveSettings::instance().set(values);
    ReceiptData receipt = sample();
    // The sample's long id may wrap on a narrow roll, and the search below needs the value as a
    // single word.
    receipt.invoiceNumber = QStringLiteral("C3FA13B0");
    // The side margin of each paper, turned from millimetres into points: 3 mm is about 8.5 pt, 4
    // mm about 11.3 pt and 20 mm about 56.7 pt.
    const struct {
        PaperCase paper;
        double marginPt;
    } papers[] = {{kPapers[0], 3 * 72 / 25.4}, {kPapers[1], 4 * 72 / 25.4}, {kPapers[2], 20 * 72 / 25.4}};
    for (const auto& c : papers) {
        SCOPED_TRACE(c.paper.name);
        const QString pdf = write(receipt, c.paper.paper, true, c.paper.name);
        const std::vector<PlacedWord> words = placedWords(pdf);
        const double pageWidth = c.paper.widthMm * 72 / 25.4;
        // Each value and the Arabic letters of the label on its line.
        for (const QString& value :
             {QStringLiteral("C3FA13B0"), QStringLiteral("04/03/2026"), QStringLiteral("Mona")}) {
            SCOPED_TRACE(value.toStdString());
            // The whole word has to match, so the date is looked up without the time that follows
            // it.
            const auto found =
                std::find_if(words.begin(), words.end(), [&](const PlacedWord& w) { return w.text == value; });
            // Has to stop the test here, because the next line dereferences the iterator.
            ASSERT_NE(found, words.end());
            const PlacedWord& shown = *found;
            QRectF label;
            double labelBaseline = 0;
            for (const PlacedWord& w : words) {
                const double middle = w.box.center().y();
                // A letter belongs to the row when the middle of its box lies within the height of
                // the value's box; comparing tops would fail, as letters of the two fonts have
                // boxes of different heights.
                if (!w.arabic() || middle < shown.box.top() || middle > shown.box.bottom()) continue;
                // The label arrives in pieces, so their boxes are joined into one; its right edge
                // is where the label starts.
                label = label.isNull() ? w.box : label.united(w.box);
                labelBaseline = w.baseline();
            }
            ASSERT_FALSE(label.isNull()) << "no label beside the value";
            // The label starts the row at the right margin, the value ends it at the left,
            // and neither covers the other.
            EXPECT_NEAR(label.right(), pageWidth - c.marginPt, 2.0);
            EXPECT_NEAR(shown.box.left(), c.marginPt, 2.0);
            EXPECT_GT(label.left(), shown.box.right());
            // The two fonts share out their boxes differently, so the baselines are compared and
            // not the edges of the boxes.
            EXPECT_NEAR(labelBaseline, shown.baseline(), 0.6);
        }
        // Nothing is drawn through a clip that could cut a glyph (the currency's top).
        const QString svg = dir.filePath(QStringLiteral("page.svg"));
        // The SVG conversion makes clips visible as clipPath elements. The same file name serves
        // each paper in turn.
        runTool(QStringLiteral("pdftocairo"), {QStringLiteral("-svg"), pdf, svg});
        QFile file(svg);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains("<clipPath"));
    }
}

}  // namespace
