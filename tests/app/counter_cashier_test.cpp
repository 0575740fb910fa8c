// A sale made at the counter names its cashier alike wherever it is read back: the stored
// row, the sales report, and one receipt whether printed at the counter or from the history.
#include "features/pos/presentation/pos_screen_fixture.h"

#include "core/dependency_injection/service_locator.h"
#include "core/documents/receipt_printer.h"
#include "core/localization/localization.h"
#include "features/pos/presentation/dialogs/payment_dialogs.h"
#include "features/reports/data/datasources/sales_report_local_datasource.h"
#include "features/sale_history/data/datasources/sale_history_datasource.h"
#include "features/sale_history/presentation/sections/sale_details_panel.h"
#include "support/scoped_settings.h"
#include "support/tool_output.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>

namespace {

class CounterCashierTest : public PosScreenFixture {
protected:
    void SetUp() override {
        PosScreenFixture::SetUp();
        serviceLocator().reset();
        // The history's reprint reads the payment parts and the settings from the registry.
        serviceLocator().registerInstance<PosDatasource>(datasource);
        serviceLocator().registerInstance<SettingsRepository>(settings);
    }
    void TearDown() override {
        ReceiptPrinter::setDialogOverride({});
        PosScreenFixture::TearDown();
        serviceLocator().reset();
        Localization::instance().setLocale(QStringLiteral("en"));
    }

    // Prints through the save dialog's stand-in into a PDF and reads its text back.
    QString printed(const QString& pdf, const std::function<void()>& print) {
        ReceiptPrinter::setDialogOverride([pdf] { return std::optional<QString>(pdf); });
        print();
        EXPECT_TRUE(TestEnv::waitUntil([&] { return QFile::exists(pdf) && QFileInfo(pdf).size() > 0; }))
            << pdf.toStdString();
        TestEnv::flushEvents();
        return runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    }
};

}  // namespace

TEST_F(CounterCashierTest, TheCounterAndTheHistoryPrintOneReceiptNamingTheCashier) {
    insertProduct("w", "Mineral Water", 10, 2, 7.5, "W-1");
    ScopedSettings scoped;
    EffectiveSettingsValues named = EffectiveSettings::current();
    named.storeName = QStringLiteral("Corner Shop");
    EffectiveSettings::instance().set(named);
    struct Case {
        const char* locale;
        const char* shownCashier;
    };
    for (const Case& c : {Case{"en", "Shop owner"}, Case{"ar", "صاحب المتجر"}}) {
        SCOPED_TRACE(c.locale);
        Localization::instance().setLocale(QString::fromLatin1(c.locale));
        openPage();
        tapTile("w");
        ASSERT_TRUE(cartUnits(1));
        auto* dialog = openConfirmation();
        ASSERT_TRUE(dialog);
        dialog->cashStep()->field()->setText(QStringLiteral("10"));
        dialog->confirmButton()->click();
        ASSERT_TRUE(TestEnv::waitUntil([&] { return screen->posCubit()->state().lastSale != nullptr; }));
        const QString saleId = screen->posCubit()->state().lastSale->cart.id;

        // Stored plain, whatever the language: nobody signed in and no local profile here.
        EXPECT_EQ(database.scalar("SELECT cashier_name FROM sales WHERE id = '" + saleId.toStdString() + "'"), "Admin");
        reports::SalesReportLocalDatasource report(database.shared());
        const QList<reports::SalesReportRow> rows = TestEnv::wait(
            report.fetchAllRows(reports::ReportFilterState::initial(QDateTime::currentDateTime()), true, std::nullopt));
        ASSERT_FALSE(rows.isEmpty());
        EXPECT_EQ(rows.last().cashier, QStringLiteral("Admin"));

        QTemporaryDir dir;
        const QString atCounter =
            printed(dir.filePath(QStringLiteral("counter.pdf")), [&] { screen->_printReceipt(); });

        sale_history::SalesPageQuery query;
        query.searchQuery = saleId;
        const auto page = TestEnv::wait(SaleHistoryDatasource(database.shared()).getSalesPage(query, false));
        ASSERT_TRUE(page.isSuccess());
        ASSERT_EQ(page.data().sales.size(), 1);
        const QString fromHistory = printed(dir.filePath(QStringLiteral("history.pdf")), [&] {
            sale_history::printSaleReceipt(window.get(), page.data().sales.first());
        });

        EXPECT_TRUE(atCounter.contains(trKey("receipt.cashier"))) << atCounter.toStdString();
        EXPECT_TRUE(atCounter.contains(QString::fromUtf8(c.shownCashier))) << atCounter.toStdString();
        EXPECT_EQ(atCounter, fromHistory);
        window.reset();
        TestEnv::flushEvents();
    }
}
