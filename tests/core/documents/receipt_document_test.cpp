// Receipts written as PDF files and read back with the poppler tools.

#include "core/documents/receipt_document.h"
#include "core/documents/receipt_printer.h"
#include "core/localization/localization.h"
#include "core/utils/currency_formatter.h"
#include "support/test_env.h"
#include "support/scoped_settings.h"
#include "support/tool_output.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The text as a reader gets it, in one normal form: joined Arabic may come back as
// presentation forms, wrapped in direction marks.
QString normal(const QString& text) {
    static const QRegularExpression marks(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
    return text.normalized(QString::NormalizationForm_KC).remove(marks);
}

QString textOf(const QString& pdf) { return normal(runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")})); }

// Right-to-left lines come back with their words in the reader's order, and a blank
// between a number and its currency may go: each word of the expected text is there.
bool hasWords(const QString& text, const QString& expected) {
    for (const QString& word : normal(expected).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        if (!text.contains(word)) return false;
    return true;
}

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
    r.payments = {{QStringLiteral("Cash"), 20, 50}, {QStringLiteral("Card"), 19.33, std::nullopt}};
    r.footer = QStringLiteral("Thank you for shopping");
    r.refunded = refunded;
    return r;
}

struct PaperCase {
    ReceiptPaper paper;
    double widthMm;
    const char* name;
};
const PaperCase kPapers[] = {
    {ReceiptPaper::roll58, 58, "58 mm"},
    {ReceiptPaper::roll80, 80, "80 mm"},
    {ReceiptPaper::a4, 210, "A4"},
};

class ReceiptDocumentTest : public ::testing::Test {
protected:
    void TearDown() override { Localization::instance().setLocale(QStringLiteral("en")); }
    QString write(const ReceiptData& receipt, ReceiptPaper paper, bool rtl, const char* name) {
        const QString path = dir.filePath(QString::fromLatin1(name) + QStringLiteral(".pdf"));
        EXPECT_EQ(ReceiptDocument::writePdf(receipt, paper, path, rtl), 1) << name;
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(ReceiptDocumentTest, EveryPaperCarriesTheStoreLinesTotalsPaymentAndFooterAsText) {
    Localization::instance().setLocale(QStringLiteral("en"));
    for (const PaperCase& c : kPapers) {
        SCOPED_TRACE(c.name);
        const QString pdf = write(sample(), c.paper, false, c.name);
        const QString text = textOf(pdf);
        for (const QString& expected :
             {QStringLiteral("Corner Shop"), QStringLiteral("12 Nile Street, Cairo"), QStringLiteral("Tel: 0100 000 0000"),
              QStringLiteral("Tax no.: TX-556"), QStringLiteral("Welcome back"), QStringLiteral("04/03/2026 10:15"),
              QStringLiteral("Mona"), QStringLiteral("Mineral Water 1.5 L"), QStringLiteral("Green tea"),
              trKey("receipt.subtotal"), trKey("receipt.tax", {{"percent", "14"}}), trKey("receipt.total"),
              CurrencyFormatter::format(22.5), CurrencyFormatter::format(39.33), CurrencyFormatter::format(19.33),
              trKey("receipt.cashGiven"), CurrencyFormatter::format(50), trKey("receipt.change"),
              CurrencyFormatter::format(30), QStringLiteral("Split payment"), QStringLiteral("Thank you for shopping")})
            EXPECT_TRUE(text.contains(normal(expected))) << expected.toStdString() << "\n" << text.toStdString();
        // The sale's id may wrap on a narrow roll; its pieces are all there.
        EXPECT_TRUE(QString(text).remove(QRegularExpression(QStringLiteral("\\s"))).contains(sample().invoiceNumber));
        EXPECT_FALSE(text.contains(trKey("receipt.refunded")));
        // A roll is one page of the roll's width, as long as its content; A4 is A4.
        const QString info = runTool(QStringLiteral("pdfinfo"), {pdf});
        const QRegularExpression size(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts"));
        const auto match = size.match(info);
        ASSERT_TRUE(match.hasMatch()) << info.toStdString();
        const double widthMm = match.captured(1).toDouble() * 25.4 / 72;
        const double heightMm = match.captured(2).toDouble() * 25.4 / 72;
        EXPECT_NEAR(widthMm, c.widthMm, 0.5);
        if (c.paper == ReceiptPaper::a4) {
            EXPECT_NEAR(heightMm, 297, 0.5);
        } else {
            EXPECT_GT(heightMm, 60);
            EXPECT_LT(heightMm, 297);
        }
    }
}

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
        const QString text = textOf(write(sample(), ReceiptPaper::a4, false, c.dateFormat[0] == 'M' ? "us" : "iso"));
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.printed))) << c.printed << "\n" << text.toStdString();
    }
}

TEST_F(ReceiptDocumentTest, ArabicPrintsAsJoinedRightToLeftText) {
    Localization::instance().setLocale(QStringLiteral("ar"));
    ReceiptData receipt = sample(true);
    receipt.storeName = QStringLiteral("متجر الزاوية");
    receipt.lines.front().name = QStringLiteral("مياه معدنية");
    receipt.footer = QStringLiteral("شكرا لزيارتكم");
    receipt.paymentMethod = trKey("receipt.paymentSplit");
    for (const PaperCase& c : kPapers) {
        SCOPED_TRACE(c.name);
        const QString text = textOf(write(receipt, c.paper, true, c.name));
        // Arabic letters come back as letters, not as pictures of them.
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("[\\x{0600}-\\x{06FF}]{3,}")))) << text.toStdString();
        for (const QString& expected : {receipt.storeName, receipt.lines.front().name, receipt.footer,
                                        trKey("receipt.total"), trKey("receipt.subtotal"), trKey("receipt.refunded"),
                                        trKey("receipt.paymentSplit"), trKey("receipt.cashGiven"),
                                        CurrencyFormatter::format(39.33), QStringLiteral("Green tea")})
            EXPECT_TRUE(hasWords(text, expected)) << expected.toStdString() << "\n" << text.toStdString();
    }
}

TEST_F(ReceiptDocumentTest, WhatIsNotGivenIsNotPrinted) {
    Localization::instance().setLocale(QStringLiteral("en"));
    ReceiptData receipt = sample(true);
    receipt.address.clear();
    receipt.phone.clear();
    receipt.taxNumber.clear();
    receipt.cashier.clear();
    receipt.taxPercent.reset();
    receipt.paymentMethod = QStringLiteral("Card");
    receipt.payments.clear();
    receipt.footer.clear();
    const QString text = textOf(write(receipt, ReceiptPaper::roll80, false, "bare"));
    EXPECT_TRUE(text.contains(trKey("receipt.refunded")));
    for (const QString& absent : {QStringLiteral("Tel:"), QStringLiteral("Tax no."), trKey("receipt.cashier"),
                                  QStringLiteral("Tax ("), trKey("receipt.cashGiven"), trKey("receipt.change"),
                                  QStringLiteral("Thank you")})
        EXPECT_FALSE(text.contains(absent)) << absent.toStdString();
}

TEST_F(ReceiptDocumentTest, ThePrinterWritesThePdfTheDialogChoseAndACancelWritesNothing) {
    const QString path = dir.filePath(QStringLiteral("chosen.pdf"));
    ReceiptPrinter::setDialogOverride([path] { return std::optional<QString>(path); });
    EXPECT_EQ(TestEnv::wait(ReceiptPrinter::print(nullptr, sample(), ReceiptPaper::roll58)),
              ReceiptPrinter::Outcome::printed);
    EXPECT_TRUE(textOf(path).contains(QStringLiteral("Corner Shop")));
    QFile::remove(path);
    ReceiptPrinter::setDialogOverride([] { return std::optional<QString>(); });
    EXPECT_EQ(TestEnv::wait(ReceiptPrinter::printWithoutAsking(nullptr, sample(), ReceiptPaper::a4)),
              ReceiptPrinter::Outcome::cancelled);
    EXPECT_FALSE(QFile::exists(path));
    ReceiptPrinter::setDialogOverride({});
}

}  // namespace
