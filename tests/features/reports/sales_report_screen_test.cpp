// The sales report screen over a real database: figures, masks, sorting, filtering,
// exporting and printing.

#include "report_kit_screen_fixture.h"

#include "core/admin_auth/admin_protected_value.h"
#include "core/dependency_injection/service_locator.h"
#include "core/documents/report_print_service.h"
#include "core/localization/localization.h"
#include "core/state/effective_settings.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/filter_dropdown.h"
#include "core/widgets/sale_origin_filters.h"
#include "features/reports/presentation/cubit/sales_report_cubit.h"
#include "features/reports/presentation/screens/sales_report_screen.h"
#include "features/reports/presentation/widgets/report_chart_card.h"
#include "features/reports/presentation/widgets/report_charts.h"
#include "features/reports/presentation/widgets/report_filter_bar.h"
#include "features/reports/presentation/widgets/report_pagination_bar.h"
#include "features/reports/presentation/widgets/report_summary_cards.h"
#include "features/sale_history/data/datasources/sale_history_datasource.h"
#include "support/issued_sale.h"
#include "support/test_env.h"
#include "support/xlsx_cells.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSemaphore>

#include <QTest>
#include <SQLiteCpp/Database.h>

#include <unistd.h>

using namespace reports;

namespace {

QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class SalesReportScreenTest : public ReportScreenFixture {
protected:
    SalesReportScreen* open() {
        cubit = salesCubit();
        screen = new SalesReportScreen(cubit);
        mount(screen);
        loaded();
        return screen;
    }
    void loaded() {
        TestEnv::waitUntil([&] { return cubit->state().status != ReportStatus::loading; });
        TestEnv::flushEvents();
    }
    // The value texts of the summary cards and whether each is masked.
    std::vector<std::pair<QString, bool>> cards() const {
        std::vector<std::pair<QString, bool>> out;
        for (QWidget* card : screen->summaryCards()->cardWidgets()) {
            auto* value = card->findChild<AppLabel*>(QStringLiteral("cardValue"));
            auto* guard = card->findChild<AdminProtectedValue*>();
            out.emplace_back(value ? value->text() : QString(), guard && !guard->isRevealed());
        }
        return out;
    }
    int maskedCellsInRow(int row) const {
        int masked = 0;
        for (AdminProtectedValue* v : screen->table()->rowWidgets()[row]->findChildren<AdminProtectedValue*>())
            if (!v->isRevealed()) ++masked;
        return masked;
    }
    void seedSales(int count) {
        addProduct("p1", "Sparkling water", std::string("SW-1"), 1, 2, 40);
        for (int i = 0; i < count; ++i) {
            const std::string id = "S-" + std::to_string(1000 + i);
            char time[32];
            std::snprintf(time, sizeof time, "2025-03-04 %02d:%02d:00", 8 + i / 60, i % 60);
            addSale(id, time, 10 + i, 0, 1, "completed", i % 2 ? "card" : "cash", i % 3 ? "Mona" : "Karim");
            addSaleLine(id, "p1", 1, 2);
        }
    }

    std::shared_ptr<SalesReportCubit> cubit;
    SalesReportScreen* screen = nullptr;
};

}  // namespace

TEST_F(SalesReportScreenTest, BeforeTheFirstLoadEverythingIsZeroAndDisabled) {
    seedOneSale();
    // The first load queues behind this job, so the screen is seen before it answers.
    QSemaphore gate;
    QFuture<void> busy = db.service().run([&gate](SQLite::Database&) { gate.acquire(); });
    cubit = salesCubit();
    screen = new SalesReportScreen(cubit);
    EXPECT_EQ(cubit->state().status, ReportStatus::loading);
    EXPECT_FALSE(screen->exportButton()->isEnabled());
    EXPECT_FALSE(screen->printButton()->isEnabled());
    EXPECT_FALSE(screen->refreshButton()->isEnabled());
    EXPECT_FALSE(screen->pagination()->isVisibleTo(screen));
    EXPECT_EQ(screen->chartCard()->body(), ReportChartCard::Body::loading);
    gate.release();
    TestEnv::wait(busy);
    mount(screen);
    loaded();
    EXPECT_TRUE(screen->exportButton()->isEnabled());
    EXPECT_TRUE(screen->printButton()->isEnabled());
    EXPECT_TRUE(screen->refreshButton()->isEnabled());
    EXPECT_TRUE(screen->pagination()->isVisibleTo(screen));
}

TEST_F(SalesReportScreenTest, FiguresUnlockedAndMaskedLocked) {
    seedOneSale();
    open();
    const auto locked = cards();
    ASSERT_EQ(locked.size(), 5u);
    const std::vector<bool> maskedCards = {true, false, true, true, true};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(locked[i].second, maskedCards[i]) << i;
    EXPECT_EQ(locked[1].first, "1");
    ASSERT_EQ(screen->table()->rowWidgets().size(), 1);
    EXPECT_EQ(maskedCellsInRow(0), 4);

    unlock();
    TestEnv::flushEvents();
    const auto open = cards();
    EXPECT_EQ(open[0].first, QStringLiteral("E£ 100.00"));
    EXPECT_EQ(open[1].first, "1");
    EXPECT_EQ(open[2].first, QStringLiteral("E£ 100.00"));
    EXPECT_EQ(open[3].first, QStringLiteral("E£ 40.00"));
    EXPECT_EQ(open[4].first, QStringLiteral("E£ 14.00"));
    for (const auto& card : open) EXPECT_FALSE(card.second);
    EXPECT_EQ(maskedCellsInRow(0), 0);
    EXPECT_EQ(screen->chart()->points().size(), 1u);
    EXPECT_EQ(screen->chartCard()->body(), ReportChartCard::Body::chart);
}

TEST_F(SalesReportScreenTest, EmptyPeriodShowsOnePageNoRowsAndNoChart) {
    open();
    EXPECT_EQ(cubit->state().status, ReportStatus::empty);
    EXPECT_EQ(screen->table()->body(), ReportDataTableBase::Body::empty);
    EXPECT_EQ(screen->chartCard()->body(), ReportChartCard::Body::empty);
    EXPECT_EQ(screen->pagination()->options().totalPages, 1);
}

TEST_F(SalesReportScreenTest, StatusTintAndPills) {
    seedOneSale();
    addSale("S-2", "2025-03-04 11:00:00", 5, 0, 0, "Cancelled");
    addSale("S-3", "2025-03-04 12:00:00", 5, 0, 0, "REFUNDED");
    open();
    SalesReportRow row;
    const auto& style = screen->table()->options().rowStyle;
    for (const char* status : {"cancelled", "Refunded", "REFUNDED"}) {
        row.status = QString::fromLatin1(status);
        EXPECT_TRUE(style(row).has_value()) << status;
    }
    for (const char* status : {"completed", "", "pending"}) {
        row.status = QString::fromLatin1(status);
        EXPECT_FALSE(style(row).has_value()) << status;
    }
}

TEST_F(SalesReportScreenTest, DateHeaderSortsAndTogglesOnlyMappedColumns) {
    seedSales(3);
    open();
    EXPECT_FALSE(screen->table()->arrowColumn().has_value());
    for (int c : {0, 3, 4, 5, 6, 8}) EXPECT_FALSE(screen->table()->isHeaderTappable(c)) << c;
    for (int c : {1, 2, 7}) EXPECT_TRUE(screen->table()->isHeaderTappable(c)) << c;
    QWidget* date = screen->table()->headerCells()[1];
    QTest::mouseClick(date, Qt::LeftButton, {}, date->rect().center());
    loaded();
    EXPECT_EQ(cubit->sortKey(), QStringLiteral("date"));
    EXPECT_TRUE(cubit->ascending());
    EXPECT_EQ(screen->table()->arrowColumn(), 1);
    date = screen->table()->headerCells()[1];
    QTest::mouseClick(date, Qt::LeftButton, {}, date->rect().center());
    loaded();
    EXPECT_FALSE(cubit->ascending());
    EXPECT_FALSE(screen->table()->arrowAscending());
    EXPECT_EQ(screen->table()->options().rows.first().invoiceId, "S-1002");
}

TEST_F(SalesReportScreenTest, PaymentFilterOffersTheStoredMethods) {
    seedSales(4);
    open();
    QStringList values;
    for (const ReportSelectOption& o : SalesReportScreen::paymentMethodOptions()) values << o.value;
    EXPECT_EQ(values, QStringList({"cash", "card", "mixed"}));
    ReportSelectFilter* filter = screen->paymentFilter();
    ASSERT_EQ(filter->comboBox()->count(), 4);
    filter->pick(2);
    loaded();
    EXPECT_EQ(cubit->state().filters.extraValue("paymentMethod"), QStringLiteral("card"));
    EXPECT_EQ(cubit->state().data->total, 2);
    EXPECT_EQ(screen->paymentFilter()->comboBox()->currentIndex(), 2);
    screen->paymentFilter()->pick(0);
    loaded();
    EXPECT_FALSE(cubit->state().filters.extraValue("paymentMethod").has_value());
    EXPECT_EQ(cubit->state().data->total, 4);
}

TEST_F(SalesReportScreenTest, ExportAsksForThePasswordAndARefusalWritesNothing) {
    seedOneSale();
    open();
    const QString path = outDir.filePath("refused.csv");
    saveTo(path);
    auto exporting = screen->handleExport(SalesExportChoice::currentPageCsv);
    ASSERT_TRUE(answerPassword(false));
    EXPECT_EQ(saveAsked, 0);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(screen->isExporting());
}

TEST_F(SalesReportScreenTest, CurrentPageCsvOnPageThree) {
    seedSales(45);
    open();
    TestEnv::wait(cubit->changePage(3));
    TestEnv::flushEvents();
    const QString path = outDir.filePath("page3.csv");
    saveTo(path);
    // From the menu, as the user would.
    QAction* first = screen->exportMenu()->actions().first();
    first->trigger();
    ASSERT_TRUE(answerPassword(true));
    TestEnv::waitUntil([&] { return !screen->isExporting() && QFileInfo::exists(path); });
    // The file name carries the period.
    EXPECT_EQ(suggested,
              SalesReportScreen::exportName("sales_report_page_3", cubit->state().filters.dateRange) + ".csv");
    EXPECT_TRUE(suggested.contains(QRegularExpression("^sales_report_page_3_\\d{4}-\\d\\d-\\d\\d")))
        << suggested.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split("\r\n");
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], SalesReportScreen::exportHeaders().join(','));
    // Newest first: the third page holds the five oldest sales.
    // The sale is named by its id's first eight letters and digits, as its receipt is.
    EXPECT_EQ(lines[1], "S1004,2025-03-04 08:04,Mona,cash,14.00,0.00,1.00,15.00,completed");
}

TEST_F(SalesReportScreenTest, AllExcelHoldsEveryMatchingSaleInOneSheet) {
    seedSales(45);
    addSale("S-cancelled", "2025-03-04 07:00:00", 9, 0, 0, "cancelled");
    open();
    TestEnv::wait(cubit->changePage(3));
    TestEnv::flushEvents();
    const QString path = outDir.filePath("all.xlsx");
    saveTo(path);
    auto exporting = screen->handleExport(SalesExportChoice::allExcel);
    ASSERT_TRUE(answerPassword(true));
    TestEnv::waitUntil([&] { return !screen->isExporting(); });
    EXPECT_EQ(suggested, SalesReportScreen::exportName("sales_report_all", cubit->state().filters.dateRange) + ".xlsx");
    const QString workbook = run("unzip", {"-p", path, "xl/workbook.xml"});
    EXPECT_EQ(workbook.count("<sheet "), 1);
    EXPECT_TRUE(workbook.contains("name=\"" + trKey("reports.sales.title") + "\"")) << workbook.toStdString();
    const QString sheet = run("unzip", {"-p", path, "xl/worksheets/sheet1.xml"});
    EXPECT_EQ(sheet.count("<row "), 46);
    auto cells = QRegularExpression("<c [^>]*>").globalMatch(sheet);
    int strings = 0, others = 0;
    // Written row by row, the texts are inline strings; the time and the four amounts are numbers.
    while (cells.hasNext()) (cells.next().captured().contains("t=\"inlineStr\"") ? strings : others)++;
    EXPECT_EQ(strings, 9 + 45 * 4);
    EXPECT_EQ(others, 45 * 5);
    EXPECT_TRUE(sheet.contains("<dimension ref=\"A1:I46\"/>")) << sheet.left(400).toStdString();
    // The time is a date cell; the method and status read as words, as on screen.
    const XlsxSheet cellsRead = readXlsxSheet(path);
    EXPECT_FALSE(cellsRead.rightToLeft);
    EXPECT_TRUE(cellsRead.isDate("B2"));
    EXPECT_EQ(cellsRead.text("D2"), trKey("documents.values.cash"));
    EXPECT_EQ(cellsRead.text("I2"), trKey("documents.values.completed"));
}

// The log names each sale as its receipt is headed, never by its stored id: the tax
// invoice's number where one was issued, else the till's number of the sale, else the
// first eight digits of its id; on screen, in both files and on paper alike.
TEST_F(SalesReportScreenTest, EachSaleIsNamedAsItsReceiptIsHeaded) {
    const IssuedSale::Numbers invoiced = IssuedSale::sell(db, 1);
    const std::string invoicedId = "sale-" + invoiced.sale.toStdString();
    db.exec("UPDATE sales SET created_at = '2025-03-04 09:00:00', payment_method = 'cash', cashier_name = 'Mona' "
            "WHERE id = '" +
            invoicedId + "'");
    const std::string numberedId = "4d2f7a10-5b3c-4e8d-9f01-2a3b4c5d6e7f";
    addSale(numberedId, "2025-03-04 10:00:00", 20, 0, 0, "completed", "card", "Karim");
    db.exec("UPDATE sales SET number = 'T1-000042' WHERE id = '" + numberedId + "'");
    const std::string olderId = "9b1c2d3e-4f50-4a61-8b72-93a4b5c6d7e8";
    addSale(olderId, "2025-03-04 11:00:00", 30);
    const QStringList ids{QString::fromStdString(olderId), QString::fromStdString(numberedId),
                          QString::fromStdString(invoicedId)};
    // Newest first.
    const QStringList numbers{"9B1C2D3E", "T1-000042", "T1-INV-000001"};
    ASSERT_EQ(invoiced.invoice, numbers[2]);
    ASSERT_EQ(invoiced.sale, "T1-000001");
    open();
    unlock();  // no password asked for each file

    ASSERT_EQ(screen->table()->rowWidgets().size(), 3);
    for (int row = 0; row < 3; ++row) {
        QStringList shown;
        for (AppLabel* label : screen->table()->rowWidgets()[row]->findChildren<AppLabel*>()) shown << label->text();
        EXPECT_TRUE(shown.contains(numbers[row])) << shown.join('|').toStdString();
        for (const QString& text : shown) {
            for (const QString& id : ids) EXPECT_FALSE(text.contains(id)) << text.toStdString();
            EXPECT_NE(text, invoiced.sale);  // the invoiced sale goes by its invoice's number
        }
    }

    const auto exported = [&](SalesExportChoice choice, const QString& name) {
        const QString path = outDir.filePath(name);
        saveTo(path);
        auto exporting = screen->handleExport(choice);
        EXPECT_TRUE(TestEnv::waitUntil([&] { return !screen->isExporting() && QFileInfo::exists(path); }));
        return path;
    };
    QFile csv(exported(SalesExportChoice::allCsv, QStringLiteral("numbers.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(csv.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    for (int row = 0; row < 3; ++row) EXPECT_EQ(lines[row + 1].section(',', 0, 0), numbers[row]);

    const XlsxSheet sheet = readXlsxSheet(exported(SalesExportChoice::allExcel, QStringLiteral("numbers.xlsx")));
    for (int row = 0; row < 3; ++row) EXPECT_EQ(sheet.text(QStringLiteral("A%1").arg(row + 2)), numbers[row]);

    const QString pdf = outDir.filePath(QStringLiteral("numbers.pdf"));
    ReportPrintService::setDialogOverride([&] { return std::optional<QString>(pdf); });
    auto printing = screen->print();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !screen->isPrinting() && QFileInfo::exists(pdf); }));
    const QString paper = run("pdftotext", {"-layout", pdf, "-"});
    for (const QString& number : numbers) EXPECT_TRUE(paper.contains(number)) << paper.toStdString();
    for (const QString& id : ids) EXPECT_FALSE(paper.contains(id)) << paper.toStdString();
    EXPECT_FALSE(paper.contains(invoiced.sale)) << paper.toStdString();
}

TEST_F(SalesReportScreenTest, ExportIntoAnUnwritablePlaceShowsTheErrorAndLeavesNoFile) {
    seedOneSale();
    open();
    QFile blocker(outDir.filePath("not_a_folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString path = QDir(blocker.fileName()).filePath("sales.csv");
    saveTo(path);
    auto exporting = screen->handleExport(SalesExportChoice::allCsv);
    ASSERT_TRUE(answerPassword(true));
    TestEnv::waitUntil([&] { return !snackText().isEmpty(); });
    EXPECT_TRUE(snackText().startsWith(trKey("reports.workspace.exportFailed", {{"error", ""}})))
        << snackText().toStdString();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(screen->isExporting());
    EXPECT_TRUE(screen->exportButton()->isEnabled());
    EXPECT_TRUE(TestEnv::readDebugLog().contains("Sales report export failed: "));
}

TEST_F(SalesReportScreenTest, CancelledSaveDialogShowsNothing) {
    seedOneSale();
    open();
    saveTo(std::nullopt);
    auto exporting = screen->handleExport(SalesExportChoice::currentPageExcel);
    ASSERT_TRUE(answerPassword(true));
    TestEnv::waitUntil([&] { return !screen->isExporting(); });
    EXPECT_EQ(saveAsked, 1);
    EXPECT_EQ(suggested,
              SalesReportScreen::exportName("sales_report_page_1", cubit->state().filters.dateRange) + ".xlsx");
    TestEnv::flushEvents();
    EXPECT_TRUE(snackText().isEmpty());
}

TEST_F(SalesReportScreenTest, PrintAsksForThePasswordAndPrintsFullFigures) {
    seedOneSale();
    open();
    const QString pdf = outDir.filePath("print.pdf");
    int asked = 0;
    ReportPrintService::setDialogOverride([&] {
        ++asked;
        return std::optional<QString>(pdf);
    });
    auto refused = screen->print();
    ASSERT_TRUE(answerPassword(false));
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(screen->isPrinting());

    auto printing = screen->print();
    ASSERT_TRUE(answerPassword(true));
    TestEnv::waitUntil([&] { return !screen->isPrinting(); });
    EXPECT_EQ(asked, 1);
    const QString text = run("pdftotext", {"-layout", pdf, "-"});
    EXPECT_TRUE(text.contains(trKey("reports.sales.totalRevenueExclVatLabel").toUpper()));
    EXPECT_TRUE(text.contains(QStringLiteral("E£ 40.00")));
    EXPECT_TRUE(text.contains("S2025000"));
    EXPECT_TRUE(text.contains("2025-03-04 10:15"));
    EXPECT_TRUE(text.contains("Page 1 of 1"));
}

TEST_F(SalesReportScreenTest, FailedPrintShowsTheReason) {
    seedOneSale();
    open();
    QFile blocker(outDir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString target = outDir.filePath("file/print.pdf");
    ReportPrintService::setDialogOverride([target] { return std::optional<QString>(target); });
    auto printing = screen->print();
    ASSERT_TRUE(answerPassword(true));
    TestEnv::waitUntil([&] { return !snackText().isEmpty(); });
    EXPECT_TRUE(snackText().contains("Printing is not available on this device")) << snackText().toStdString();
    EXPECT_FALSE(screen->isPrinting());
    EXPECT_TRUE(screen->printButton()->isEnabled());
}

TEST_F(SalesReportScreenTest, ClosingTheScreenDuringAnExportIsSafe) {
    seedOneSale();
    open();
    saveTo(outDir.filePath("late.csv"));
    auto exporting = screen->handleExport(SalesExportChoice::currentPageCsv);
    window.reset();
    TestEnv::flushEvents();
    EXPECT_EQ(saveAsked, 0);
}

namespace {

// Beside the sidebar of a 1440 wide window the log's columns fit without sideways scrolling,
// with six-figure amounts, twelve-hour times and long cashier names, in both languages.
TEST_F(SalesReportScreenTest, TheLogFitsBesideTheSidebarAt1440) {
    addProduct("p1", "Sparkling water", std::string("SW-1"), 1, 2, 40);
    for (int i = 0; i < 5; ++i) {
        const std::string id = "S-2025-" + std::to_string(1000 + i);
        addSale(id, "2025-03-04 1" + std::to_string(i) + ":45:00", 123456.78, 12345.67, 17283.95, "completed",
                i % 2 ? "card" : "mixed", "Mohamed Abdelrahman");
        addSaleLine(id, "p1", 1, 2);
    }
    EffectiveSettingsValues twelveHours;
    twelveHours.timeFormat = QStringLiteral("12-hour");
    EffectiveSettings::instance().set(twelveHours);
    unlock();
    for (const QString& locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
        SCOPED_TRACE(locale.toStdString());
        Localization::instance().setLocale(locale);
        cubit = salesCubit();
        screen = new SalesReportScreen(cubit);
        mount(screen, 1180, 1000);
        loaded();
        ASSERT_EQ(screen->table()->rowWidgets().size(), 5);
        QScrollArea* scroll = screen->table()->scrollArea();
        ASSERT_NE(scroll, nullptr);
        EXPECT_LE(scroll->widget()->minimumWidth(), scroll->viewport()->width());
        EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
        // A label may take two lines, but each word stays whole.
        for (QWidget* header : screen->table()->headerCells()) {
            AppLabel* label = header->findChild<AppLabel*>();
            ASSERT_NE(label, nullptr);
            for (const QString& word : label->text().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                AppLabel alone(word, label->textStyle());
                alone.setMaxLines(0);
                EXPECT_EQ(alone.heightForWidth(label->width()), alone.heightForWidth(1000)) << word.toStdString();
            }
            EXPECT_FALSE(label->isElided()) << label->text().toStdString();
        }
        window.reset();
        TestEnv::flushEvents();
    }
    Localization::instance().setLocale(QStringLiteral("en"));
    EffectiveSettings::instance().set({});
}

}  // namespace

// Another till's sales chosen from the till filter: the report keeps only them, and its
// printed heading names the till.
TEST_F(SalesReportScreenTest, ATillChosenNarrowsTheReportAndItsPrintSaysWhichTill) {
    serviceLocator().registerLazySingleton<SaleHistoryDatasource>(
        [this] { return std::make_shared<SaleHistoryDatasource>(db.shared()); });
    addProduct("p1", "Sparkling water", std::string("SW-1"), 1, 2, 40);
    addSale("mine", "2025-03-04 10:00:00", 40);
    addSaleLine("mine", "p1", 1, 2);
    addSale("theirs", "2025-03-04 11:00:00", 7);
    addSaleLine("theirs", "p1", 1, 2);
    db.exec("UPDATE sales SET till_id = 'other-till', number = 'T2-000001' WHERE id = 'theirs'");
    open();
    ASSERT_EQ(cubit->state().data->rows.size(), 2);
    SaleOriginFilters* origin = screen->originFilters();
    ASSERT_TRUE(
        TestEnv::waitUntil([&] { return !origin->isReading() && origin->tillDropdown()->items().size() == 3; }));
    FilterDropdown* till = origin->tillDropdown();
    for (const DropdownItem& item : till->items())
        if (item.label == QStringLiteral("T2")) till->dispatch({FilterDropdown::MenuActionType::select, item});
    ASSERT_TRUE(TestEnv::waitUntil([&] {
        return cubit->state().status != ReportStatus::loading && cubit->state().data &&
               cubit->state().data->rows.size() == 1;
    }));
    EXPECT_EQ(cubit->state().data->rows.front().invoiceId, "theirs");
    EXPECT_EQ(cubit->state().data->summary.orders, 1);
    EXPECT_EQ(till->buttonText(), "T2");

    const QString pdf = outDir.filePath("till.pdf");
    ReportPrintService::setDialogOverride([&] { return std::optional<QString>(pdf); });
    auto printing = screen->print();
    ASSERT_TRUE(answerPassword(true));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !screen->isPrinting(); }));
    const QString text = run("pdftotext", {"-layout", pdf, "-"});
    EXPECT_TRUE(text.contains(QStringLiteral("Till T2"))) << text.toStdString();
    EXPECT_TRUE(text.contains("T2-000001"));  // the till's number of its sale
    EXPECT_FALSE(text.contains("MINE"));
}
