// A sale's receipt with the store's logo and details as the settings keep them, written as
// PDF on each paper and read back with the poppler tools.

#include "features/pos/presentation/receipt/sale_receipt.h"
#include "core/localization/localization.h"
#include "core/storage/preference_store.h"
#include "features/pos/data/models/sale_number.h"
#include "features/settings/data/services/settings_preferences_service.h"
#include "support/screenshots.h"
#include "support/test_env.h"
#include "support/tool_output.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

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

    void storeSettings(bool showLogo, std::optional<QString> logo) {
        StoreInfoSettings info = StoreInfoSettings{}.copyWith({.phone = QStringLiteral("0100 222 3333"),
                                                               .address = QStringLiteral("12 Nile Street, Cairo"),
                                                               .taxNumber = QStringLiteral("TX-556")});
        info.logoPath = std::move(logo);
        preferences->saveStoreInfo(info);
        preferences->saveReceipt(ReceiptSettings{}.copyWith({.showLogo = showLogo}));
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
        const pos::ReceiptSetup setup = TestEnv::wait(pos::loadReceiptSetup(nullptr, preferences));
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
    PreferenceStore store{dir.filePath(QStringLiteral("preferences.json"))};
    std::shared_ptr<SettingsPreferencesService> preferences = std::make_shared<SettingsPreferencesService>(store);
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
        const pos::ReceiptSetup setup = TestEnv::wait(pos::loadReceiptSetup(nullptr, preferences));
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

}  // namespace

namespace {

// An 80 mm receipt with the logo in both languages, as pictures, into AMBREL_SCREENSHOT_DIR.
TEST_F(SaleReceiptTest, Screenshots) {
    const QString out = Screenshots::directory();
    if (out.isEmpty()) GTEST_SKIP() << "AMBREL_SCREENSHOT_DIR is not set";
    storeSettings(true, logoPath);
    for (const char* locale : {"en", "ar"}) {
        Localization::instance().setLocale(QString::fromLatin1(locale));
        const pos::ReceiptSetup setup = TestEnv::wait(pos::loadReceiptSetup(nullptr, preferences));
        const QString pdf = dir.filePath(QStringLiteral("receipt.pdf"));
        ReceiptDocument::writePdf(pos::receiptOf(sale(), setup), ReceiptPaper::roll80, pdf,
                                  QLatin1String(locale) == QLatin1String("ar"));
        runTool(QStringLiteral("pdftoppm"),
                {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-singlefile"),
                 pdf, QDir(out).filePath(QStringLiteral("receipt_logo_%1").arg(QLatin1String(locale)))});
        EXPECT_TRUE(
            QFile::exists(QDir(out).filePath(QStringLiteral("receipt_logo_%1.png").arg(QLatin1String(locale)))));
    }
    Localization::instance().setLocale(QStringLiteral("en"));
}

}  // namespace
