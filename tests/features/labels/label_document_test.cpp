#include "features/labels/presentation/documents/label_document.h"
#include "features/labels/presentation/documents/label_barcode.h"

#include "core/documents/barcode.h"
#include "core/utils/gs1_check_digit.h"
#include "support/test_env.h"
#include "support/tool_output.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using labels::LabelItem;
using labels::LabelLayout;

namespace {

LabelItem item(const char* id, const QString& name, double price, const char* code) {
    LabelItem made;
    made.productId = QString::fromLatin1(id);
    made.name = name;
    made.price = price;
    made.code = QString::fromLatin1(code);
    return made;
}

// Every symbology a label chooses: EAN-13, EAN-8, UPC-A, and Code 128 for the rest (a code
// with letters, a 13-digit code whose check digit is wrong).
std::vector<LabelItem> catalogue() {
    return {
        item("p1", QStringLiteral("حليب طازج"), 12.5, "6221234567891"),
        item("p2", QStringLiteral("Olive oil 1 L"), 89.75, "96385074"),
        item("p3", QStringLiteral("أرز مصري ممتاز"), 30, "036000291452"),
        item("p4", QStringLiteral("Tea bags"), 45, "TEA-0042"),
        item("p5", QStringLiteral("سكر أبيض"), 25, "6221234567890"),
        item("p6", QStringLiteral("In-store bread"), 5, "2000000000015"),
    };
}

// What zbar reads in the picture's part, "<symbology>:<code>" a line.
QStringList decode(const QImage& page, const QRect& part, const QString& file) {
    page.copy(part).save(file);
    const QString out =
        runTool(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("-Supca.enable"), file});
    return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString expectedRead(const QString& code) {
    switch (Barcode::fitting(code)) {
    case Barcode::Symbology::ean13: return QStringLiteral("EAN-13:") + code;
    case Barcode::Symbology::ean8: return QStringLiteral("EAN-8:") + code;
    case Barcode::Symbology::upcA: return QStringLiteral("UPC-A:") + code;
    case Barcode::Symbology::code128: return QStringLiteral("CODE-128:") + code;
    }
    return {};
}

}  // namespace

TEST(BarcodeSymbology, FollowsTheLengthAndTheCheckDigit) {
    struct Case {
        const char* code;
        Barcode::Symbology expected;
    };
    const Case cases[] = {
        {"6221234567891", Barcode::Symbology::ean13},   {"6221234567890", Barcode::Symbology::code128},
        {"96385074", Barcode::Symbology::ean8},         {"96385075", Barcode::Symbology::code128},
        {"036000291452", Barcode::Symbology::upcA},     {"036000291453", Barcode::Symbology::code128},
        {"TEA-0042", Barcode::Symbology::code128},      {"12345", Barcode::Symbology::code128},
        {"٦٢٢١٢٣٤٥٦٧٨٩٢", Barcode::Symbology::code128},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Barcode::fitting(QString::fromUtf8(c.code)), c.expected) << c.code;
    }
    EXPECT_EQ(Gs1::checkDigit(u"622123456789"), 1);
    EXPECT_EQ(Gs1::checkDigit(u"9638507"), 4);
    EXPECT_EQ(Gs1::checkDigit(u"12a"), -1);
}

TEST(LabelLayouts, BuiltInSheetsAndRollsFitTheirPaper) {
    for (const LabelLayout& layout : LabelLayout::builtIn()) {
        EXPECT_TRUE(layout.problem().isEmpty()) << layout.problem().toStdString();
        const QRectF page(QPointF(0, 0), layout.pageSize());
        const QRectF last = layout.labelRect(layout.labelsPerPage() - 1);
        EXPECT_TRUE(page.adjusted(-0.001, -0.001, 0.001, 0.001).contains(last));
    }
    EXPECT_EQ(LabelLayout::builtIn()[0].labelsPerPage(), 24);
    EXPECT_EQ(LabelLayout::builtIn()[1].labelsPerPage(), 40);
    EXPECT_FALSE(LabelLayout::sheet(0, 8, 0, 0).problem().isEmpty());
    EXPECT_FALSE(LabelLayout::sheet(30, 8, 0, 0).problem().isEmpty());
    EXPECT_FALSE(LabelLayout::sheet(3, 8, -1, 0).problem().isEmpty());
    EXPECT_FALSE(LabelLayout::roll(5, 25).problem().isEmpty());
}

// The labels of one test: every symbology, a long Arabic name, a label without a code. Each
// price is a word of its own, found in the file's text with its box.
std::vector<LabelItem> printedLabels() {
    std::vector<LabelItem> labels;
    for (int copy = 0; copy < 2; ++copy)
        for (const LabelItem& item : catalogue()) labels.push_back(item);
    labels.push_back(item("p7", QStringLiteral("بلا رمز"), 3, ""));
    labels.push_back(
        item("p8",
             QStringLiteral("عصير برتقال طبيعي بدون سكر مضاف عبوة عائلية كبيرة الحجم من مزارع الدلتا المختارة بعناية "
                            "ومعبأ في زجاجات محكمة الإغلاق مع قطع الفاكهة الطازجة"),
             17, "6221234567891"));
    for (std::size_t i = 0; i < labels.size(); ++i) labels[i].priceText = QStringLiteral("%1.25").arg(9000 + i);
    return labels;
}

// A page of pdftotext -bbox: each word with its box in millimetres.
struct Word {
    QString text;
    QRectF box;
};
std::vector<Word> wordsOf(const QString& pdf, int page) {
    const QString html =
        runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                                              QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
    static const QRegularExpression word(
        QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    std::vector<Word> words;
    constexpr double kMmPerPoint = 25.4 / 72;
    for (auto match = word.globalMatch(html); match.hasNext();) {
        const auto m = match.next();
        words.push_back(
            {m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()) * kMmPerPoint,
                                   QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()) * kMmPerPoint)});
    }
    return words;
}

// Every built-in layout, saved as a PDF and rasterised as label printers print it (203 dpi)
// and finer (300): each label's barcode, cut out of the page, reads as its product's code;
// its module is never below the symbology's minimum and is whole dots at 203 dpi; each price
// lies inside its label above the barcode; a long name ends its second line with an ellipsis.
TEST(LabelDocument, EveryBarcodeReadsAsItsProductsCodeOnEveryLayout) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::vector<LabelItem> labels = printedLabels();
    // GS1's least module for EAN/UPC at the point of sale; Code 128's as this program states it.
    const auto least = [](Barcode::Symbology symbology) {
        return symbology == Barcode::Symbology::code128 ? 0.250 : 0.264;
    };
    const double dot203 = 25.4 / 203;

    int layoutIndex = 0;
    for (LabelLayout layout : LabelLayout::builtIn()) {
        SCOPED_TRACE(layoutIndex);
        // A layout too narrow for a code's own symbology takes what the dialog offers.
        if (!labels::LabelBarcode::unfit(layout, labels, LabelLayout::kDotsPerInch).isEmpty())
            layout.narrowCodes = true;
        ASSERT_TRUE(labels::LabelBarcode::unfit(layout, labels, LabelLayout::kDotsPerInch).isEmpty());
        for (const LabelItem& label : labels) {
            if (label.code.isEmpty()) continue;
            const auto placed = labels::LabelBarcode::place(label.code, layout, LabelLayout::kDotsPerInch);
            ASSERT_TRUE(placed);
            EXPECT_GE(placed->module, least(placed->symbology) - 1e-9) << label.code.toStdString();
            EXPECT_NEAR(placed->module / dot203, std::round(placed->module / dot203), 1e-9);
        }
        const QString base = dir.filePath(QStringLiteral("labels-%1").arg(layoutIndex++));
        const QString pdf = base + QStringLiteral(".pdf");
        const int pages = labels::LabelDocument::writePdf(pdf, layout, labels);
        ASSERT_EQ(pages, labels::LabelDocument::pageCount(layout, labels.size()));
        for (const int dpi : {203, 300}) {
            SCOPED_TRACE(dpi);
            const QString raster = base + QStringLiteral("-%1").arg(dpi);
            runTool(QStringLiteral("pdftoppm"),
                    {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), pdf, raster});
            const double pixelsPerMm = dpi / 25.4;
            std::size_t index = 0;
            for (int page = 1; page <= pages; ++page) {
                QString file = raster + QStringLiteral("-%1.png").arg(page);
                if (!QFile::exists(file)) file = raster + QStringLiteral("-%1.png").arg(page, 2, 10, QLatin1Char('0'));
                const QImage image(file);
                ASSERT_FALSE(image.isNull()) << file.toStdString();
                for (int i = 0; i < layout.labelsPerPage() && index < labels.size(); ++i, ++index) {
                    const QRectF mm = layout.labelRect(i);
                    const QRect part(int(std::floor(mm.left() * pixelsPerMm)), int(std::floor(mm.top() * pixelsPerMm)),
                                     int(std::ceil(mm.width() * pixelsPerMm)),
                                     int(std::ceil(mm.height() * pixelsPerMm)));
                    const QStringList read = decode(image, part, raster + QStringLiteral("-part.png"));
                    if (labels[index].code.isEmpty()) {
                        EXPECT_TRUE(read.isEmpty());
                        continue;
                    }
                    const auto placed =
                        labels::LabelBarcode::place(labels[index].code, layout, LabelLayout::kDotsPerInch);
                    const QString expected = placed->symbology == Barcode::Symbology::code128
                                                 ? QStringLiteral("CODE-128:") + labels[index].code
                                                 : expectedRead(labels[index].code);
                    EXPECT_EQ(read, QStringList{expected}) << "label " << index;
                }
            }
        }
        // The prices inside their labels, in the upper half (the barcode takes the lower).
        std::size_t index = 0;
        for (int page = 1; page <= pages; ++page) {
            const std::vector<Word> words = wordsOf(pdf, page);
            for (int i = 0; i < layout.labelsPerPage() && index < labels.size(); ++i, ++index) {
                const QRectF label = layout.labelRect(i);
                const auto found = std::find_if(words.begin(), words.end(),
                                                [&](const Word& w) { return w.text == labels[index].priceText; });
                ASSERT_NE(found, words.end()) << labels[index].priceText.toStdString();
                EXPECT_TRUE(label.contains(found->box)) << "label " << index;
                if (!labels[index].code.isEmpty()) {
                    EXPECT_LE(found->box.bottom(), label.top() + label.height() * 0.6) << "label " << index;
                }
            }
        }
        const QString text = runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        for (const LabelItem& item : catalogue()) EXPECT_TRUE(text.contains(item.name)) << item.name.toStdString();
        // The long name: its start as typed, then an ellipsis, never a third line.
        EXPECT_TRUE(text.contains(QStringLiteral("عصير برتقال")));
        EXPECT_TRUE(text.contains(QChar(0x2026))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("الفاكهة الطازجة")));
    }
}

// The narrow layouts say what fits instead of printing unreadable codes: a 38 mm roll holds
// no EAN-13 at whole 203 dpi dots (3 dots, 0.375 mm: 113 modules are 42.4 mm) but holds it
// in Code 128 (2 dots, 0.250 mm: 143 modules are 35.8 mm); a sheet of 8 columns holds it in 4.
TEST(LabelBarcode, NarrowLayoutsOfferWhatFits) {
    const std::vector<LabelItem> labels{item("p1", QStringLiteral("Milk"), 12.5, "6221234567891")};
    const LabelLayout roll = LabelLayout::roll(38, 25);
    EXPECT_EQ(labels::LabelBarcode::unfit(roll, labels, 203), QStringList{QStringLiteral("6221234567891")});
    EXPECT_TRUE(labels::LabelBarcode::narrowCodesWouldFit(roll, labels, 203));
    LabelLayout narrow = roll;
    narrow.narrowCodes = true;
    const auto placed = labels::LabelBarcode::place(QStringLiteral("6221234567891"), narrow, 203);
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->symbology, Barcode::Symbology::code128);
    EXPECT_EQ(placed->dots, 2);
    EXPECT_NEAR(placed->width, 143 * 2 * 25.4 / 203, 1e-6);

    const auto wide = labels::LabelBarcode::place(QStringLiteral("6221234567891"), LabelLayout::roll(50, 30), 203);
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->symbology, Barcode::Symbology::ean13);
    EXPECT_EQ(wide->dots, 3);
    EXPECT_NEAR(wide->width, 113 * 3 * 25.4 / 203, 1e-6);

    const LabelLayout eight = LabelLayout::sheet(8, 10, 10, 5);
    EXPECT_FALSE(labels::LabelBarcode::unfit(eight, labels, 203).isEmpty());
    // 42.4 mm of symbol: (210 - 10) / 4 = 50 mm holds it, (210 - 10) / 5 = 40 mm does not.
    EXPECT_EQ(labels::LabelBarcode::columnsThatFit(eight, labels, 203), 4);
    // Nothing is written for a layout that cannot hold a code readably.
    QTemporaryDir dir;
    EXPECT_THROW(labels::LabelDocument::writePdf(dir.filePath(QStringLiteral("no.pdf")), roll, labels),
                 std::runtime_error);
}
