// A refund's credit note as a document of its own: sold and refunded on a real file, read
// back from the journal, written as PDF on each paper and read with the poppler tools and a
// QR code reader.

#include "sales_fixture.h"

#include "core/dependency_injection/service_locator.h"
#include "core/localization/localization.h"
#include "core/utils/sale_calculator.h"
#include "core/utils/tax_invoice_code.h"
#include "features/pos/data/datasources/pos_datasource.h"
#include "features/pos/presentation/documents/sale_receipt.h"
#include "support/escpos_reading.h"
#include "support/print_listener.h"
#include "support/scoped_settings.h"
#include "support/screenshots.h"
#include "support/test_env.h"
#include "support/tool_output.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QWidget>

namespace {

// The text as pdftotext gives it, in one form: presentation forms and direction marks go,
// Arabic-Indic digits read as Latin ones.
QString readable(const QString& text) {
    static const QRegularExpression marks(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
    QString out = text.normalized(QString::NormalizationForm_KC).remove(marks);
    for (QChar& c : out) {
        if (c.unicode() >= 0x0660 && c.unicode() <= 0x0669) c = QChar(u'0' + (c.unicode() - 0x0660));
        if (c.unicode() == 0x066B) c = QLatin1Char('.');
    }
    return out;
}

class CreditNoteDocument : public SalesFixture {
protected:
    CreditNoteDocument() : pos(std::make_shared<PosDatasource>(db.shared())) {
        addProduct("p2", "Arabic coffee", 45.5, 20);
        db.exec("UPDATE products SET current_stock = 10");
        EffectiveSettingsValues values = EffectiveSettings::current();
        values.issueTaxInvoices = true;
        values.sellerNameArabic = QStringLiteral("مؤسسة النور للتجارة");
        values.sellerNameEnglish = QStringLiteral("Al Noor Trading");
        values.vatNumber = QStringLiteral("310122393500003");
        values.sellerAddress = QStringLiteral("King Fahd Road, Riyadh");
        EffectiveSettings::instance().set(values);
    }

    // Three of p1 at 19.99 and one of p2 at 45.50, the prices holding 15 %; answers its id.
    QString sell() {
        CartModel cart;
        cart.id = newCartId();
        cart.createdAt = QDateTime::currentDateTime().addSecs(-60);
        std::vector<Vat::LineInput> priced;
        for (const auto& [id, quantity, price] : {std::tuple{"p1", 3, 19.99}, std::tuple{"p2", 1, 45.5}}) {
            auto product = std::make_shared<PosProduct>();
            product->productId = QString::fromLatin1(id);
            product->name = product->productId;
            product->sellingPrice = price;
            product->costPrice = 1;
            cart.items.push_back(CartItemModel{newCartId(), product, QString(), double(quantity)});
            priced.push_back({price, double(quantity)});
        }
        cart.totals = SaleCalculator::calculate(priced, true, 15, true, 2);
        EXPECT_TRUE(TestEnv::wait(pos->completeSale(cart, PaymentMethod::cash)).isSuccess());
        return cart.id;
    }

    QString write(const ReceiptData& note, ReceiptPaper paper, bool rtl, const QString& base) {
        ReceiptDocument::writePdf(note, paper, base + QStringLiteral(".pdf"), rtl);
        return readable(runTool(QStringLiteral("pdftotext"), {base + QStringLiteral(".pdf"), QStringLiteral("-")}));
    }

    ScopedSettings scoped;
    std::shared_ptr<PosDatasource> pos;
    QTemporaryDir dir;
};

// A part refund's credit note, on every paper in both languages: its title, its number, the
// invoice it corrects, the line and amounts given back and the reason, with a QR code a
// reader decodes into the seller, the moment of issue and the printed amounts; a reprint
// reads the same.
TEST_F(CreditNoteDocument, PrintsWhatWentBackAndItsCodeReadsBackAsPrinted) {
    const QString sale = sell();
    const QString line = QString::fromStdString(
        db.scalar("SELECT id FROM sale_items WHERE product_id = 'p1' AND sale_id = '" + sale.toStdString() + "'"));
    const QString reason = QStringLiteral("عبوة تالفة");
    ASSERT_TRUE(TestEnv::wait(datasource->refundLines(sale, {{line, 1}}, reason)).isSuccess());

    const auto read = TestEnv::wait(pos->getCreditNote(sale, QStringLiteral("T1-CRN-000001")));
    ASSERT_TRUE(read.isSuccess());
    const QJsonObject issued = read.data();
    ASSERT_FALSE(issued.isEmpty());
    EXPECT_TRUE(TestEnv::wait(pos->getCreditNote(sale, QStringLiteral("T1-INV-000001"))).data().isEmpty());
    // One unit at 19.99 holding 15 %: 2.61 of VAT.
    EXPECT_EQ(issued.value("includingVat").toString(), QStringLiteral("19.99"));
    EXPECT_EQ(issued.value("vat").toString(), QStringLiteral("2.61"));
    EXPECT_EQ(issued.value("excludingVat").toString(), QStringLiteral("17.38"));

    const std::vector<std::pair<ReceiptPaper, const char*>> papers{
        {ReceiptPaper::roll58, "58"}, {ReceiptPaper::roll80, "80"}, {ReceiptPaper::a4, "a4"}};
    for (const char* locale : {"en", "ar"}) {
        Localization::instance().setLocale(QString::fromLatin1(locale));
        const bool rtl = QLatin1String(locale) == QLatin1String("ar");
        const pos::ReceiptSetup setup = TestEnv::wait(pos::loadReceiptSetup());
        const ReceiptData note = pos::creditNoteOf(issued, setup);
        for (const auto& [paper, name] : papers) {
            SCOPED_TRACE(std::string(locale) + " " + name);
            const QString base = dir.filePath(QStringLiteral("credit-%1-%2").arg(QLatin1String(locale), name));
            const QString text = write(note, paper, rtl, base);
            // A thermal printer's 203 dots an inch.
            runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("203"),
                                                 QStringLiteral("-singlefile"), base + QStringLiteral(".pdf"), base});
            const QString code = runTool(QStringLiteral("zbarimg"),
                                         {QStringLiteral("--raw"), QStringLiteral("-q"), base + QStringLiteral(".png")})
                                     .trimmed();
            const auto fields = TaxInvoiceCode::decode(code);
            ASSERT_TRUE(fields) << code.toStdString();
            EXPECT_EQ(fields->sellerName, QStringLiteral("مؤسسة النور للتجارة"));
            EXPECT_EQ(fields->vatNumber, QStringLiteral("310122393500003"));
            EXPECT_EQ(fields->totalWithVat, QStringLiteral("19.99"));
            EXPECT_EQ(fields->vatTotal, QStringLiteral("2.61"));
            EXPECT_EQ(QDateTime::fromString(fields->timeStamp, Qt::ISODate),
                      QDateTime::fromString(issued.value("issuedAt").toString(), Qt::ISODate));

            for (const QString& expected :
                 {QStringLiteral("T1-CRN-000001"), QStringLiteral("T1-INV-000001"), QStringLiteral("Green tea"),
                  QStringLiteral("310122393500003"), fields->totalWithVat, fields->vatTotal, QStringLiteral("17.38"),
                  note.time.toString(QStringLiteral("dd/MM/yyyy HH:mm"))})
                EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
            QStringList words = readable(trKey("receipt.creditNote.titleArabic")).split(QLatin1Char(' '));
            words << readable(reason).split(QLatin1Char(' '));
            for (const QString& word : words) EXPECT_TRUE(text.contains(word)) << word.toStdString();
            if (!rtl) {
                EXPECT_TRUE(text.contains(QStringLiteral("Credit note")));
            }
            EXPECT_FALSE(text.contains(readable(trKey("receipt.payment")))) << text.toStdString();
            // Reprinted from the journal: the same document.
            const auto again = TestEnv::wait(pos->getCreditNote(sale, QStringLiteral("T1-CRN-000001")));
            EXPECT_EQ(write(pos::creditNoteOf(again.data(), setup), paper, rtl, base + QStringLiteral("-again")), text);
        }
    }
    Localization::instance().setLocale(QStringLiteral("en"));
}

// A credit note on the 80 mm roll and on A4 in both languages, as pictures, into
// AMBREL_SCREENSHOT_DIR.
TEST_F(CreditNoteDocument, Screenshots) {
    const QString out = Screenshots::directory();
    if (out.isEmpty()) GTEST_SKIP() << "AMBREL_SCREENSHOT_DIR is not set";
    const QString sale = sell();
    ASSERT_TRUE(TestEnv::wait(datasource->refundSale(sale, QStringLiteral("Customer returned the order"))).isSuccess());
    const QJsonObject issued = TestEnv::wait(pos->getCreditNote(sale, QStringLiteral("T1-CRN-000001"))).data();
    ASSERT_FALSE(issued.isEmpty());
    for (const char* locale : {"en", "ar"}) {
        Localization::instance().setLocale(QString::fromLatin1(locale));
        const pos::ReceiptSetup setup = TestEnv::wait(pos::loadReceiptSetup());
        for (const auto& [paper, name] : {std::pair{ReceiptPaper::roll80, "80"}, std::pair{ReceiptPaper::a4, "a4"}}) {
            const QString pdf = dir.filePath(QStringLiteral("credit.pdf"));
            ReceiptDocument::writePdf(pos::creditNoteOf(issued, setup), paper, pdf,
                                      QLatin1String(locale) == QLatin1String("ar"));
            const QString file =
                QDir(out).filePath(QStringLiteral("credit_note_%1_%2").arg(QLatin1String(name), locale));
            runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("150"),
                                                 QStringLiteral("-singlefile"), pdf, file});
            EXPECT_TRUE(QFile::exists(file + QStringLiteral(".png")));
        }
    }
    Localization::instance().setLocale(QStringLiteral("en"));
}

// With an ESC/POS printer set, the credit note prints there as the drawn note itself, without
// a dialog and without opening the drawer.
TEST_F(CreditNoteDocument, GoesToTheReceiptPrinterAsItsDrawnNote) {
    const QString sale = sell();
    const QString line = QString::fromStdString(
        db.scalar("SELECT id FROM sale_items WHERE product_id = 'p1' AND sale_id = '" + sale.toStdString() + "'"));
    ASSERT_TRUE(TestEnv::wait(datasource->refundLines(sale, {{line, 1}}, QStringLiteral("Damaged"))).isSuccess());
    serviceLocator().registerInstance<PosDatasource>(pos);
    const auto unregister = qScopeGuard([] { serviceLocator().reset(); });
    PrintListener printer;
    EffectiveSettingsValues values = EffectiveSettings::current();
    values.receiptPrinter = QStringLiteral("network");
    values.printerHost = QStringLiteral("127.0.0.1");
    values.printerPort = printer.port();
    values.printerWidthDots = 384;
    values.cashDrawer = true;
    EffectiveSettings::instance().set(values);

    QWidget parent;
    const ReceiptPrinter::Result printed =
        TestEnv::wait(pos::printCreditNote(&parent, sale, QStringLiteral("T1-CRN-000001")));
    ASSERT_EQ(printed.outcome, ReceiptPrinter::Outcome::printed) << printed.why.toStdString();
    ASSERT_TRUE(printer.waitForJobs(1, std::chrono::seconds(30)));
    const EscPosReading reading = readEscPos(printer.jobs()[0].bytes);
    EXPECT_EQ(reading.commands, QStringList({"initialise", "raster", "feed", "cut"}));
    const pos::ReceiptSetup setup = TestEnv::wait(pos::loadReceiptSetup());
    const auto issued = TestEnv::wait(pos->getCreditNote(sale, QStringLiteral("T1-CRN-000001")));
    EXPECT_EQ(differingDots(reading.picture,
                            ReceiptDocument::renderRaster(pos::creditNoteOf(issued.data(), setup), 384, false)),
              0);
}

}  // namespace
