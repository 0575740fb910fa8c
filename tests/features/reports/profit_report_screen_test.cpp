// The profit report screen over a real database: figures, masks, colours, sorting and the
// password-guarded CSV export.

#include "report_kit_screen_fixture.h"

#include "core/admin_auth/admin_protected_value.h"
#include "core/documents/report_export_service.h"
#include "core/format/currency_formatter.h"
#include "core/localization/localization.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_label.h"
#include "features/reports/presentation/cubit/profit_report_cubit.h"
#include "features/reports/presentation/screens/profit_report_screen.h"
#include "features/reports/presentation/widgets/report_pagination_bar.h"
#include "features/reports/presentation/widgets/report_screen_support.h"
#include "features/reports/presentation/widgets/report_summary_cards.h"
#include "support/test_env.h"

#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QProcess>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTest>

#include <SQLiteCpp/Database.h>

using namespace reports;

namespace {

class ProfitReportScreenTest : public ReportScreenFixture {
protected:
    void open() {
        cubit = profitCubit();
        screen = new ProfitReportScreen(cubit);
        mount(screen);
        loaded();
    }
    void loaded() {
        TestEnv::waitUntil([&] { return cubit->state().status != ReportStatus::loading; });
        TestEnv::flushEvents();
    }
    std::vector<std::pair<QString, bool>> cards() const {
        std::vector<std::pair<QString, bool>> out;
        for (QWidget* card : screen->summaryCards()->cardWidgets()) {
            auto* value = card->findChild<AppLabel*>(QStringLiteral("cardValue"));
            auto* guard = card->findChild<AdminProtectedValue*>();
            out.emplace_back(value ? value->text() : QString(), guard && !guard->isRevealed());
        }
        return out;
    }
    std::shared_ptr<ProfitReportCubit> cubit;
    ProfitReportScreen* screen = nullptr;
};

}  // namespace

TEST_F(ProfitReportScreenTest, ZerosBeforeTheFirstLoad) {
    // The first load queues behind this job, so the screen is seen before it answers.
    QSemaphore gate;
    QFuture<void> busy = db.service().run([&gate](SQLite::Database&) { gate.acquire(); });
    cubit = profitCubit();
    screen = new ProfitReportScreen(cubit);
    EXPECT_FALSE(screen->exportButton()->isEnabled());
    EXPECT_FALSE(screen->refreshButton()->isEnabled());
    EXPECT_FALSE(screen->pagination()->isVisibleTo(screen));
    unlock();
    mount(screen);
    const auto early = cards();
    gate.release();
    TestEnv::wait(busy);
    delete screen;
    screen = nullptr;
    ASSERT_EQ(early.size(), 4u);
    EXPECT_EQ(early[3].first, "0.0%");
}

TEST_F(ProfitReportScreenTest, FiguresAndMasks) {
    seedOneSale();
    open();
    const auto locked = cards();
    ASSERT_EQ(locked.size(), 4u);
    for (const auto& card : locked) EXPECT_TRUE(card.second);
    int masked = 0;
    for (AdminProtectedValue* v : screen->table()->rowWidgets()[0]->findChildren<AdminProtectedValue*>())
        masked += v->isRevealed() ? 0 : 1;
    // Revenue, cost, profit and margin: every figure of the row but its invoice.
    EXPECT_EQ(masked, 4);

    unlock();
    TestEnv::flushEvents();
    const auto open = cards();
    EXPECT_EQ(open[0].first, QStringLiteral("E£ 100.00"));
    EXPECT_EQ(open[1].first, QStringLiteral("E£ 60.00"));
    EXPECT_EQ(open[2].first, QStringLiteral("E£ 40.00"));
    EXPECT_EQ(open[3].first, "40.0%");
}

TEST_F(ProfitReportScreenTest, MarginTextAndProfitColours) {
    struct Case {
        double value;
        const char* text;
    };
    for (const Case& c : {Case{12.34, "12.3%"}, Case{12.36, "12.4%"}, Case{0, "0.0%"}, Case{-5.55, "-5.5%"}}) {
        EXPECT_EQ(reportPercentText(c.value), QString::fromLatin1(c.text)) << c.value;
    }
    addProduct("p1", "Tea", std::string("T-1"), 1, 10, 5);
    addSale("S-loss", "2025-03-04 09:00:00", 10);
    addSaleLine("S-loss", "p1", 2, 10);
    addSale("S-even", "2025-03-04 10:00:00", 10);
    addSaleLine("S-even", "p1", 1, 10);
    open();
    unlock();
    TestEnv::flushEvents();
    ASSERT_EQ(screen->table()->rowWidgets().size(), 2);
    for (int row = 0; row < 2; ++row) {
        const ProfitReportRow& data = screen->table()->options().rows[row];
        const QString profitText = CurrencyFormatter::format(data.profit);
        AppLabel* profit = nullptr;
        for (AppLabel* l : screen->table()->rowWidgets()[row]->findChildren<AppLabel*>())
            if (l->text() == profitText && l->textStyle().font.bold()) profit = l;
        ASSERT_NE(profit, nullptr) << row;
        const QColor expected = data.profit >= 0 ? AppTheme::colors().success : AppTheme::colors().error;
        EXPECT_EQ(profit->effectiveColor(), expected) << data.invoiceId.toStdString();
    }
}

TEST_F(ProfitReportScreenTest, OnlyRevenueCostAndProfitSort) {
    seedOneSale();
    open();
    for (int c : {0, 4}) EXPECT_FALSE(screen->table()->isHeaderTappable(c)) << c;
    const char* keys[] = {"", "revenue", "cost", "profit"};
    for (int c : {1, 2, 3}) {
        QWidget* header = screen->table()->headerCells()[c];
        QTest::mouseClick(header, Qt::LeftButton, {}, header->rect().center());
        loaded();
        EXPECT_EQ(cubit->sortKey(), QString::fromLatin1(keys[c]));
        EXPECT_EQ(screen->table()->arrowColumn(), c);
    }
}

TEST_F(ProfitReportScreenTest, ExportAsksWhileLockedAndWritesTheCurrentPage) {
    seedOneSale();
    open();
    const QString path = outDir.filePath("profit.csv");
    saveTo(path);
    auto refused = screen->authorizeAndExport();
    ASSERT_TRUE(answerPassword(false));
    EXPECT_EQ(saveAsked, 0);
    EXPECT_FALSE(screen->isExporting());

    auto exporting = screen->authorizeAndExport();
    ASSERT_TRUE(answerPassword(true));
    TestEnv::waitUntil([&] { return !screen->isExporting() && QFileInfo::exists(path); });
    const ReportDateRange& range = cubit->state().filters.dateRange;
    EXPECT_EQ(suggested,
              ReportExportService::rangeName("profit_report", range.start.date(), range.end.date()) + ".csv");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()),  // stored without a till's number: the short number of its id
              ProfitReportScreen::exportHeaders().join(',') + "\r\nS2025000,100.00,60.00,40.00,40.0%");

    // Unlocked now: the next export goes ahead; once the lock returns it asks again.
    const int asked = saveAsked;
    auto again = screen->authorizeAndExport();
    EXPECT_TRUE(TestEnv::waitUntil([&] { return saveAsked == asked + 1 && !screen->isExporting(); }));
    lock();
    auto locked = screen->authorizeAndExport();
    EXPECT_TRUE(answerPassword(false));
    EXPECT_EQ(saveAsked, asked + 1);
}

// The screen shows a page; its export holds every sale of the range, in the page's order.
TEST_F(ProfitReportScreenTest, ExportHoldsEverySaleOfTheRangeNotThePage) {
    addProduct("p1", "Sparkling water", std::string("SW-1"), 1, 6, 40);
    const int sales = 47;
    for (int i = 1; i <= sales; ++i) {
        const std::string id = QStringLiteral("S-%1").arg(i, 3, 10, QLatin1Char('0')).toStdString();
        addSale(id, "2025-03-04 10:00:00", 10 + i);
        addSaleLine(id, "p1", 1, 6);
    }
    addSale("S-old", "2024-01-01 10:00:00", 500);  // outside the range
    open();
    unlock();
    ASSERT_EQ(cubit->state().data->rows.size(), 20);
    const QString path = outDir.filePath("every.csv");
    saveTo(path);
    auto exporting = screen->authorizeAndExport();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !screen->isExporting() && QFileInfo::exists(path); }));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList rows = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 1 + sales);
    // In the screen's order, by revenue: sale i sold for 10 + i.
    for (int i = 1; i <= sales; ++i)
        EXPECT_TRUE(rows[i].startsWith(QStringLiteral("S%1,%2.00,").arg(i, 3, 10, QLatin1Char('0')).arg(10 + i)))
            << rows[i].toStdString();
    EXPECT_FALSE(rows.join('\n').contains(QStringLiteral("SOLD,")));
}

TEST_F(ProfitReportScreenTest, ExcelAndPdfOfTheCurrentPage) {
    seedOneSale();
    // Its till's number, not its id, is what the shop reads the sale by.
    db.exec("UPDATE sales SET number = 'T1-000314'");
    open();
    unlock();
    const auto read = [](const QString& program, const QStringList& args) {
        QProcess p;
        p.start(program, args);
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    const QString xlsx = outDir.filePath("profit.xlsx");
    saveTo(xlsx);
    auto excel = screen->authorizeAndExport(ProfitExportFormat::excel);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !screen->isExporting() && QFileInfo::exists(xlsx); }));
    const QString sheet = read("unzip", {"-p", xlsx, "xl/worksheets/sheet1.xml"});
    EXPECT_TRUE(sheet.contains(">T1-000314<")) << sheet.toStdString();
    EXPECT_FALSE(sheet.contains("S-2025-0001"));
    EXPECT_TRUE(sheet.contains(QRegularExpression("<c r=\"B2\" s=\"\\d+\"><v>100</v>"))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QRegularExpression("<c r=\"E2\" s=\"\\d+\"><v>40</v>"))) << sheet.toStdString();

    const QString pdf = outDir.filePath("profit.pdf");
    saveTo(pdf);
    auto paper = screen->authorizeAndExport(ProfitExportFormat::pdf);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !screen->isExporting() && QFileInfo::exists(pdf); }));
    const QString text = read("pdftotext", {"-layout", pdf, "-"});
    EXPECT_TRUE(text.contains(trKey("reports.profit.title"))) << text.toStdString();
    EXPECT_TRUE(text.contains("T1-000314"));
    EXPECT_FALSE(text.contains("S-2025-0001"));
    EXPECT_TRUE(text.contains("40.0%"));
    EXPECT_TRUE(suggested.startsWith("profit_report_")) << suggested.toStdString();
}
