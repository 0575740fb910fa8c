// The Egyptian e-receipt on the printed receipt: a sale written with the RIN and branch code
// set, its receipt written as PDF on each paper and read back with the poppler tools and a
// QR code reader.

#include "pos_fixture.h"

#include "core/localization/localization.h"
#include "core/utils/eta_receipt.h"
#include "features/pos/presentation/documents/sale_receipt.h"
#include "support/scoped_settings.h"
#include "support/tool_output.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

class EReceiptPrint : public PosFixture {
protected:
    void SetUp() override {
        PosFixture::SetUp();
        insertProduct("a", "Tea", 100, 1, 12.5);
        insertProduct("b", "Sugar", 100, 1, 3.35);
        EffectiveSettingsValues values = EffectiveSettings::current();
        values.currencyCode = QStringLiteral("EGP");
        values.etaRin = QStringLiteral("123456789");
        values.etaBranchCode = QStringLiteral("0");
        values.sellerNameArabic = QStringLiteral("متجر النيل");
        EffectiveSettings::instance().set(values);
    }

    // One sale of two lines with 14 % on top; answers its id.
    QString sell(int n) {
        CartModel cart;
        cart.id = newCartId();
        cart.createdAt = QDateTime::currentDateTime().addSecs(-600 + n);
        cart.items = {CartItemModel{newCartId(), product("a", "Tea", 12.5, 5), QString(), 2},
                      CartItemModel{newCartId(), product("b", "Sugar", 3.35, 5), QString(), 1}};
        cart.totals = SaleCalculator::calculate({{12.5, 2}, {3.35, 1}}, true, 14, false, 2);
        EXPECT_TRUE(TestEnv::wait(datasource->completeSale(cart, PaymentMethod::cash)).isSuccess());
        return cart.id;
    }

    ScopedSettings scoped;
    QTemporaryDir dir;
};

QString withoutSpace(QString text) {
    static const QRegularExpression space(
        QStringLiteral("[\\s\\x{2066}-\\x{2069}\\x{200E}\\x{200F}\\x{202A}-\\x{202E}]"));
    return text.remove(space);
}

}  // namespace

// Each sale's receipt shows its e-receipt number and UUID and a QR code that reads back as
// the share link with that UUID, the total the receipt prints and the RIN; the second sale
// is chained to the first.
TEST_F(EReceiptPrint, TheReceiptCarriesTheNumberTheUuidAndTheShareLink) {
    const QString first = sell(0);
    const QString second = sell(1);
    const QJsonObject one = TestEnv::wait(datasource->getEReceipt(first)).data();
    const QJsonObject two = TestEnv::wait(datasource->getEReceipt(second)).data();
    ASSERT_FALSE(one.isEmpty());
    EXPECT_EQ(one.value("number").toString(), QStringLiteral("T1-000001"));
    EXPECT_EQ(two.value("number").toString(), QStringLiteral("T1-000002"));
    const QJsonObject stored =
        QJsonDocument::fromJson(QByteArray::fromStdString(database.scalar("SELECT body FROM eta_receipts WHERE "
                                                                          "sequence = 2")))
            .object();
    EXPECT_EQ(stored.value("header").toObject().value("previousUUID").toString(), one.value("uuid").toString());
    // 12.50 x 2 + 3.35 = 28.35, and 14 % of each line: 3.50 + 0.47.
    EXPECT_EQ(stored.value("totalAmount").toDouble(), 32.32);

    pos::ReceiptSale sale;
    sale.id = second;
    sale.time = QDateTime::currentDateTime();
    sale.lines = {{QStringLiteral("Tea"), 2, 12.5, 25}, {QStringLiteral("Sugar"), 1, 3.35, 3.35}};
    sale.totals = SaleCalculator::calculate({{12.5, 2}, {3.35, 1}}, true, 14, false, 2);
    sale.payment = SalePayment::cash(sale.totals.totalAmount);
    sale.eReceipt = two;
    const std::vector<std::pair<ReceiptPaper, const char*>> papers{
        {ReceiptPaper::roll58, "58"}, {ReceiptPaper::roll80, "80"}, {ReceiptPaper::a4, "a4"}};
    for (const char* locale : {"en", "ar"}) {
        Localization::instance().setLocale(QString::fromLatin1(locale));
        const pos::ReceiptSetup setup = TestEnv::wait(pos::loadReceiptSetup());
        const ReceiptData receipt = pos::receiptOf(sale, setup);
        for (const auto& [paper, name] : papers) {
            SCOPED_TRACE(std::string(locale) + " " + name);
            const QString base = dir.filePath(QStringLiteral("receipt-%1-%2").arg(QLatin1String(locale), name));
            ReceiptDocument::writePdf(receipt, paper, base + QStringLiteral(".pdf"),
                                      QLatin1String(locale) == QLatin1String("ar"));
            runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("203"),
                                                 QStringLiteral("-singlefile"), base + QStringLiteral(".pdf"), base});
            const QString code = runTool(QStringLiteral("zbarimg"),
                                         {QStringLiteral("--raw"), QStringLiteral("-q"), base + QStringLiteral(".png")})
                                     .trimmed();
            EXPECT_EQ(code, two.value("qr").toString());
            EXPECT_EQ(code, EtaReceipt::qrText(two.value("uuid").toString(), two.value("issuedAt").toString(),
                                               QStringLiteral("32.32"), QStringLiteral("123456789")));
            const QString text = withoutSpace(
                runTool(QStringLiteral("pdftotext"), {base + QStringLiteral(".pdf"), QStringLiteral("-")}));
            EXPECT_TRUE(text.contains(two.value("uuid").toString())) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("T1-000002"))) << text.toStdString();
            EXPECT_TRUE(text.contains(withoutSpace(trKey("receipt.eReceipt.number")))) << text.toStdString();
        }
    }
    Localization::instance().setLocale(QStringLiteral("en"));
}

// Without a RIN, or in another currency, no e-receipt is issued.
TEST_F(EReceiptPrint, NoReceiptIsIssuedOutsideEgyptOrWithoutTheSellersCodes) {
    struct Case {
        const char* name;
        const char* currency;
        const char* rin;
        const char* branch;
    };
    const Case cases[] = {{"riyal", "SAR", "123456789", "0"},
                          {"no RIN", "EGP", "", "0"},
                          {"no branch", "EGP", "123456789", ""},
                          {"a short RIN", "EGP", "12345", "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EffectiveSettingsValues values = EffectiveSettings::current();
        values.currencyCode = QString::fromLatin1(c.currency);
        values.etaRin = QString::fromLatin1(c.rin);
        values.etaBranchCode = QString::fromLatin1(c.branch);
        EffectiveSettings::instance().set(values);
        const QString id = sell(0);
        EXPECT_TRUE(TestEnv::wait(datasource->getEReceipt(id)).data().isEmpty());
    }
    EXPECT_EQ(database.count("eta_receipts"), 0);
}

// A scale label's line is priced by the label, on the e-receipt as on the sale: 1.5 kg whose
// label says 19.50, 14 % on top, comes to 22.23 (the shelf price would give 21.38).
TEST_F(EReceiptPrint, AScaleLabelsLineKeepsTheLabelsPrice) {
    CartModel cart;
    cart.id = newCartId();
    cart.createdAt = QDateTime::currentDateTime();
    cart.items = {CartItemModel{newCartId(), product("a", "Tea", 12.5, 5), QString(), 1.5, 13.0}};
    cart.totals = SaleCalculator::calculate({{13.0, 1.5}}, true, 14, false, 2);
    ASSERT_EQ(cart.totals.totalAmount, 22.23);
    ASSERT_TRUE(TestEnv::wait(datasource->completeSale(cart, PaymentMethod::cash)).isSuccess());
    const QJsonObject stored =
        QJsonDocument::fromJson(QByteArray::fromStdString(database.scalar("SELECT body FROM eta_receipts"))).object();
    EXPECT_EQ(stored.value("totalAmount").toDouble(), 22.23);
    EXPECT_EQ(stored.value("totalSales").toDouble(), 19.5);
}
