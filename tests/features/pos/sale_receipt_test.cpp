// A sale's receipt with the store's logo and details as the settings keep them, written as
// PDF on each paper and read back with the poppler tools.

#include "features/pos/presentation/documents/sale_receipt.h"
#include "core/localization/localization.h"
#include "core/utils/tax_invoice_code.h"
#include "features/pos/data/models/sale_number.h"
#include "support/scoped_settings.h"
#include "support/screenshots.h"
#include "support/test_env.h"
#include "support/tool_output.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

class SaleReceiptTest : public ::testing::Test {
protected:
    void SetUp() override {
        QImage image(300, 120, QImage::Format_RGB32);
        image.fill(QColor(0x1e, 0x88, 0xe5));
        QPainter(&image).fillRect(40, 30, 80, 60, Qt::white);
        logoPath = dir.filePath(QStringLiteral("1715950000123.png"));
        ASSERT_TRUE(image.save(logoPath, "PNG"));
    }

    // The store's details as saved settings publish them.
    void storeSettings(bool showLogo, std::optional<QString> logo) {
        EffectiveSettingsValues values = EffectiveSettings::current();
        values.storePhone = QStringLiteral("0100 222 3333");
        values.storeAddress = QStringLiteral("12 Nile Street, Cairo");
        values.storeTaxNumber = QStringLiteral("TX-556");
        values.logoPath = std::move(logo);
        values.receiptShowLogo = showLogo;
        EffectiveSettings::instance().set(values);
    }

    static pos::ReceiptSale sale() {
        pos::ReceiptSale s;
        s.id = QStringLiteral("6f1c2b9e-0000-4000-8000-000000000001");
        s.time = QDateTime(QDate(2026, 3, 4), QTime(10, 15));
        s.lines = {{QStringLiteral("Green tea"), 2, 6, 12}};
        s.totals.subtotal = 12;
        s.totals.totalAmount = 12;
        s.payment = SalePayment::cash(12);
        return s;
    }

    QString write(ReceiptPaper paper, const char* name) {
        const pos::ReceiptSetup setup = TestEnv::wait(pos::loadReceiptSetup());
        const QString pdf = dir.filePath(QString::fromLatin1(name));
        ReceiptDocument::writePdf(pos::receiptOf(sale(), setup), paper, pdf, false);
        return pdf;
    }
    static int imageCount(const QString& pdf) {
        // two heading lines, then one line a picture
        return int(runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                       .size()) -
               2;
    }

    QTemporaryDir dir;
    ScopedSettings scopedSettings;
    QString logoPath;
};

TEST_F(SaleReceiptTest, EveryPaperCarriesTheLogoAndTheStoresDetails) {
    storeSettings(true, logoPath);
    const std::vector<std::pair<ReceiptPaper, const char*>> papers{
        {ReceiptPaper::roll58, "58.pdf"}, {ReceiptPaper::roll80, "80.pdf"}, {ReceiptPaper::a4, "a4.pdf"}};
    for (const auto& [paper, name] : papers) {
        const QString pdf = write(paper, name);
        const QString text = runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        for (const char* expected : {"My Store", "12 Nile Street", "0100 222 3333", "TX-556", "Green tea"})
            EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << name << ": " << expected << "\n"
                                                                      << text.toStdString();
        EXPECT_EQ(imageCount(pdf), 1) << name;
    }
}

TEST_F(SaleReceiptTest, NoLogoIsPrintedWhenItIsSwitchedOffUnsetOrUnreadable) {
    const std::vector<std::pair<bool, std::optional<QString>>> cases{
        {false, logoPath}, {true, std::nullopt}, {true, dir.filePath(QStringLiteral("gone.png"))}};
    int n = 0;
    for (const auto& [showLogo, logo] : cases) {
        storeSettings(showLogo, logo);
        const QString pdf = write(ReceiptPaper::roll80, QStringLiteral("r%1.pdf").arg(++n).toLatin1().constData());
        EXPECT_EQ(imageCount(pdf), 0) << n;
        EXPECT_TRUE(
            runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).contains(QStringLiteral("TX-556")));
    }
}

TEST_F(SaleReceiptTest, AReceiptOnTheNarrowRollPrintsTheSalesShortNumberWhole) {
    EXPECT_EQ(pos::saleNumber(QStringLiteral("c3fa13b0-9d2e-4c1a-8f00-0123456789ab")), QStringLiteral("C3FA13B0"));
    EXPECT_EQ(pos::saleNumber(QStringLiteral("S101")), QStringLiteral("S101"));
    storeSettings(false, std::nullopt);
    for (const char* locale : {"en", "ar"}) {
        SCOPED_TRACE(locale);
        Localization::instance().setLocale(QString::fromLatin1(locale));
        const pos::ReceiptSetup setup = TestEnv::wait(pos::loadReceiptSetup());
        const ReceiptData receipt = pos::receiptOf(sale(), setup);
        EXPECT_EQ(receipt.invoiceNumber, QStringLiteral("6F1C2B9E"));
        const QString pdf = dir.filePath(QStringLiteral("58-%1.pdf").arg(QLatin1String(locale)));
        ReceiptDocument::writePdf(receipt, ReceiptPaper::roll58, pdf, QLatin1String(locale) == QLatin1String("ar"));
        // One line holds the label and the whole number.
        const QString text =
            runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        const QStringList lines = text.split(QLatin1Char('\n'));
        const auto line = std::find_if(lines.begin(), lines.end(),
                                       [](const QString& l) { return l.contains(QStringLiteral("6F1C2B9E")); });
        ASSERT_NE(line, lines.end()) << text.toStdString();
        EXPECT_FALSE(line->contains(QStringLiteral("6f1c2b9e-0000")));
    }
    Localization::instance().setLocale(QStringLiteral("en"));
}

// The text as pdftotext gives it, in one form: presentation forms and direction marks
// go, Arabic-Indic digits read as Latin ones.
QString readable(const QString& text) {
    static const QRegularExpression marks(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
    QString out = text.normalized(QString::NormalizationForm_KC).remove(marks);
    for (QChar& c : out) {
        if (c.unicode() >= 0x0660 && c.unicode() <= 0x0669) c = QChar(u'0' + (c.unicode() - 0x0660));
        if (c.unicode() == 0x066B) c = QLatin1Char('.');  // Arabic decimal separator
    }
    return out;
}

// With tax invoices on, every paper in both languages carries a QR code that a reader
// decodes into the seller, the VAT number, the moment of issue and the totals the
// receipt prints.
TEST_F(SaleReceiptTest, ATaxInvoicesCodeReadsBackAsWhatItPrints) {
    ScopedSettings scoped;
    EffectiveSettingsValues values = EffectiveSettings::current();
    values.issueTaxInvoices = true;
    values.sellerNameArabic = QStringLiteral("مؤسسة النور للتجارة");
    values.sellerNameEnglish = QStringLiteral("Al Noor Trading");
    values.vatNumber = QStringLiteral("310122393500003");
    values.sellerAddress = QStringLiteral("King Fahd Road, Riyadh");
    EffectiveSettings::instance().set(values);
    storeSettings(false, std::nullopt);

    pos::ReceiptSale sold = sale();
    sold.lines = {{QStringLiteral("Dates 1 kg"), 3, 19.99, 59.97}, {QStringLiteral("Arabic coffee"), 1, 45.5, 45.5}};
    // Prices hold 15 %: 59.97 holds 7.82, 45.50 holds 5.93.
    sold.totals = SaleCalculator::calculate({{19.99, 3}, {45.5, 1}}, true, 15, true, 2);
    ASSERT_DOUBLE_EQ(sold.totals.taxAmount, 13.75);
    sold.payment = SalePayment::cash(sold.totals.totalAmount);

    const std::vector<std::pair<ReceiptPaper, const char*>> papers{
        {ReceiptPaper::roll58, "58"}, {ReceiptPaper::roll80, "80"}, {ReceiptPaper::a4, "a4"}};
    for (const char* locale : {"en", "ar"}) {
        Localization::instance().setLocale(QString::fromLatin1(locale));
        const bool rtl = QLatin1String(locale) == QLatin1String("ar");
        const pos::ReceiptSetup setup = TestEnv::wait(pos::loadReceiptSetup());
        const ReceiptData receipt = pos::receiptOf(sold, setup);
        ASSERT_TRUE(receipt.taxInvoice);
        for (const auto& [paper, name] : papers) {
            SCOPED_TRACE(std::string(locale) + " " + name);
            const QString base = dir.filePath(QStringLiteral("invoice-%1-%2").arg(QLatin1String(locale), name));
            ReceiptDocument::writePdf(receipt, paper, base + QStringLiteral(".pdf"), rtl);
            // A thermal printer's 203 dots an inch.
            runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("203"),
                                                 QStringLiteral("-singlefile"), base + QStringLiteral(".pdf"), base});
            const QString code = runTool(QStringLiteral("zbarimg"),
                                         {QStringLiteral("--raw"), QStringLiteral("-q"), base + QStringLiteral(".png")})
                                     .trimmed();
            const auto fields = TaxInvoiceCode::decode(code);
            ASSERT_TRUE(fields) << code.toStdString();
            EXPECT_EQ(fields->sellerName, values.sellerNameArabic);
            EXPECT_EQ(fields->vatNumber, values.vatNumber);
            EXPECT_EQ(fields->totalWithVat, QStringLiteral("105.47"));
            EXPECT_EQ(fields->vatTotal, QStringLiteral("13.75"));

            const QString text =
                readable(runTool(QStringLiteral("pdftotext"), {base + QStringLiteral(".pdf"), QStringLiteral("-")}));
            for (const QString& word : readable(fields->sellerName).split(QLatin1Char(' ')))
                EXPECT_TRUE(text.contains(word)) << word.toStdString();
            EXPECT_TRUE(text.contains(fields->vatNumber));
            EXPECT_TRUE(text.contains(fields->totalWithVat));
            EXPECT_TRUE(text.contains(fields->vatTotal));
            EXPECT_TRUE(text.contains(QStringLiteral("91.72")));  // excluding VAT: 105.47 - 13.75
            const QDateTime issued = QDateTime::fromString(fields->timeStamp, Qt::ISODate);
            ASSERT_TRUE(issued.isValid()) << fields->timeStamp.toStdString();
            EXPECT_EQ(issued, sold.time);
            EXPECT_TRUE(text.contains(issued.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"))))
                << text.toStdString();
            for (const QString& word : readable(trKey("receipt.taxInvoice.titleArabic")).split(QLatin1Char(' ')))
                EXPECT_TRUE(text.contains(word)) << word.toStdString();
            if (!rtl) {
                EXPECT_TRUE(text.contains(QStringLiteral("Simplified Tax Invoice")));
            }
        }
    }
    Localization::instance().setLocale(QStringLiteral("en"));
}

// A recorded sale keeps the kind of document it was sold with: one sold while tax invoices
// were off, its documents read from the journals and holding no invoice, reprints as the
// receipt it was, with no invoice title and no QR code, after invoices were turned on.
TEST_F(SaleReceiptTest, ASaleSoldWithoutAnInvoiceReprintsWithoutOne) {
    ScopedSettings scoped;
    EffectiveSettingsValues values = EffectiveSettings::current();
    values.issueTaxInvoices = true;
    values.sellerNameArabic = QStringLiteral("متجر");
    values.vatNumber = QStringLiteral("300000000000003");
    EffectiveSettings::instance().set(values);
    storeSettings(false, std::nullopt);
    const pos::ReceiptSetup setup = TestEnv::wait(pos::loadReceiptSetup());
    ASSERT_TRUE(setup.taxInvoice.issue);
    pos::ReceiptSale reprinted = sale();
    reprinted.number = QStringLiteral("T1-000004");
    reprinted.documentsRead = true;
    const ReceiptData receipt = pos::receiptOf(reprinted, setup);
    EXPECT_FALSE(receipt.taxInvoice);
    EXPECT_EQ(receipt.invoiceNumber, QStringLiteral("T1-000004"));
    const QString pdf = dir.filePath(QStringLiteral("reprinted.pdf"));
    ReceiptDocument::writePdf(receipt, ReceiptPaper::roll80, pdf, false);
    EXPECT_EQ(imageCount(pdf), 0);
    EXPECT_FALSE(runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")})
                     .contains(QStringLiteral("Simplified Tax Invoice")));
}

// A sale whose invoice the journal holds reprints that invoice as issued, whatever the sale
// holds now (a part refund lowers its totals).
TEST_F(SaleReceiptTest, AnIssuedInvoiceReprintsAsIssued) {
    storeSettings(false, std::nullopt);
    const pos::ReceiptSetup setup = TestEnv::wait(pos::loadReceiptSetup());
    pos::ReceiptSale reprinted = sale();  // now 12.00, no tax
    reprinted.issuedTaxInvoice = QJsonObject{
        {QStringLiteral("number"), QStringLiteral("T1-INV-000007")},
        {QStringLiteral("sellerName"), QStringLiteral("متجر")},
        {QStringLiteral("vatNumber"), QStringLiteral("300000000000003")},
        {QStringLiteral("lines"), QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("Green tea")},
                                                         {QStringLiteral("quantity"), 3},
                                                         {QStringLiteral("unitPrice"), 6},
                                                         {QStringLiteral("total"), QStringLiteral("18.00")}}}},
        {QStringLiteral("vatRate"), 15},
        {QStringLiteral("excludingVat"), QStringLiteral("15.65")},
        {QStringLiteral("vat"), QStringLiteral("2.35")},
        {QStringLiteral("includingVat"), QStringLiteral("18.00")},
        {QStringLiteral("code"), QStringLiteral("AQ==")},
    };
    const ReceiptData receipt = pos::receiptOf(reprinted, setup);
    EXPECT_EQ(receipt.invoiceNumber, QStringLiteral("T1-INV-000007"));
    ASSERT_TRUE(receipt.taxInvoice);
    EXPECT_DOUBLE_EQ(receipt.taxInvoice->includingVat, 18);
    EXPECT_DOUBLE_EQ(receipt.taxInvoice->vat, 2.35);
    EXPECT_DOUBLE_EQ(receipt.taxInvoice->excludingVat, 15.65);
    EXPECT_EQ(receipt.taxInvoice->code, QStringLiteral("AQ=="));
    EXPECT_EQ(receipt.taxInvoice->sellerName, QStringLiteral("متجر"));
    ASSERT_EQ(receipt.lines.size(), 1u);
    EXPECT_DOUBLE_EQ(receipt.lines[0].quantity, 3);
    EXPECT_DOUBLE_EQ(receipt.lines[0].total, 18);
    EXPECT_EQ(receipt.taxPercent, std::optional<double>(15));
}

// Random baskets through the counter's totals to the invoice: what the invoice prints adds
// up exactly and is what its code carries.
TEST_F(SaleReceiptTest, TenThousandRandomInvoicesCarryTheirPrintedTotals) {
    ScopedSettings scoped;
    EffectiveSettingsValues values = EffectiveSettings::current();
    values.issueTaxInvoices = true;
    values.sellerNameArabic = QStringLiteral("متجر");
    values.vatNumber = QStringLiteral("300000000000003");
    EffectiveSettings::instance().set(values);
    const pos::ReceiptSetup setup = TestEnv::wait(pos::loadReceiptSetup());
    std::mt19937_64 random(2026);
    std::uniform_int_distribution<int> lineCount(1, 30);
    std::uniform_int_distribution<int> cents(1, 500'000);
    std::uniform_int_distribution<int> milli(1, 20'000);
    std::uniform_int_distribution<int> coin(0, 1);
    for (int basket = 0; basket < 10'000; ++basket) {
        pos::ReceiptSale sold = sale();
        std::vector<Vat::LineInput> lines;
        for (int i = lineCount(random); i > 0; --i) {
            const double price = cents(random) / 100.0;
            const double quantity = coin(random) == 1 ? milli(random) / 1000.0 : double(1 + milli(random) % 5);
            lines.push_back({price, quantity});
            sold.lines.push_back({QStringLiteral("Item"), quantity, price, price * quantity});
        }
        sold.lines.erase(sold.lines.begin());  // the fixture's own line
        const double rate = coin(random) == 1 ? 15 : 14;
        sold.totals = SaleCalculator::calculate(lines, true, rate, coin(random) == 1, 2);
        const ReceiptData receipt = pos::receiptOf(sold, setup);
        ASSERT_TRUE(receipt.taxInvoice);
        const auto& invoice = *receipt.taxInvoice;
        ASSERT_EQ(Vat::toUnits(invoice.excludingVat, 2) + Vat::toUnits(invoice.vat, 2),
                  Vat::toUnits(invoice.includingVat, 2))
            << basket;
        const auto fields = TaxInvoiceCode::decode(invoice.code);
        ASSERT_TRUE(fields) << basket;
        ASSERT_EQ(fields->totalWithVat, QString::number(invoice.includingVat, 'f', 2)) << basket;
        ASSERT_EQ(fields->vatTotal, QString::number(invoice.vat, 'f', 2)) << basket;
        ASSERT_DOUBLE_EQ(invoice.includingVat, sold.totals.totalAmount) << basket;
        ASSERT_DOUBLE_EQ(invoice.vat, sold.totals.taxAmount) << basket;
    }
}

}  // namespace

namespace {

// An 80 mm receipt with the logo in both languages, as pictures, into AMBREL_SCREENSHOT_DIR.
TEST_F(SaleReceiptTest, Screenshots) {
    const QString out = Screenshots::directory();
    if (out.isEmpty()) GTEST_SKIP() << "AMBREL_SCREENSHOT_DIR is not set";
    storeSettings(true, logoPath);
    for (const char* locale : {"en", "ar"}) {
        Localization::instance().setLocale(QString::fromLatin1(locale));
        const pos::ReceiptSetup setup = TestEnv::wait(pos::loadReceiptSetup());
        const QString pdf = dir.filePath(QStringLiteral("receipt.pdf"));
        ReceiptDocument::writePdf(pos::receiptOf(sale(), setup), ReceiptPaper::roll80, pdf,
                                  QLatin1String(locale) == QLatin1String("ar"));
        runTool(QStringLiteral("pdftoppm"),
                {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-singlefile"),
                 pdf, QDir(out).filePath(QStringLiteral("receipt_logo_%1").arg(QLatin1String(locale)))});
        EXPECT_TRUE(
            QFile::exists(QDir(out).filePath(QStringLiteral("receipt_logo_%1.png").arg(QLatin1String(locale)))));
    }
    // The same sale as a simplified tax invoice on the narrow roll and on A4.
    ScopedSettings scoped;
    EffectiveSettingsValues values = EffectiveSettings::current();
    values.issueTaxInvoices = true;
    values.sellerNameArabic = QStringLiteral("مؤسسة النور للتجارة");
    values.sellerNameEnglish = QStringLiteral("Al Noor Trading");
    values.vatNumber = QStringLiteral("310122393500003");
    values.sellerAddress = QStringLiteral("King Fahd Road, Riyadh");
    EffectiveSettings::instance().set(values);
    pos::ReceiptSale sold = sale();
    sold.totals = SaleCalculator::calculate({{6, 2}}, true, 15, true, 2);
    for (const char* locale : {"en", "ar"}) {
        Localization::instance().setLocale(QString::fromLatin1(locale));
        const pos::ReceiptSetup setup = TestEnv::wait(pos::loadReceiptSetup());
        for (const auto& [paper, name] : {std::pair{ReceiptPaper::roll58, "58"}, std::pair{ReceiptPaper::a4, "a4"}}) {
            const QString pdf = dir.filePath(QStringLiteral("invoice.pdf"));
            ReceiptDocument::writePdf(pos::receiptOf(sold, setup), paper, pdf,
                                      QLatin1String(locale) == QLatin1String("ar"));
            const QString file =
                QDir(out).filePath(QStringLiteral("receipt_tax_invoice_%1_%2").arg(QLatin1String(name), locale));
            runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("150"),
                                                 QStringLiteral("-singlefile"), pdf, file});
            EXPECT_TRUE(QFile::exists(file + QStringLiteral(".png")));
        }
    }
    Localization::instance().setLocale(QStringLiteral("en"));
}

}  // namespace
