#include "sales_page_fixture.h"

#include "core/documents/report_export_service.h"
#include "features/sale_history/presentation/widgets/sale_page_header.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/dialogs/app_confirm_dialog.h"
#include "core/documents/receipt_printer.h"
#include "core/localization/localization.h"
#include "core/navigation/home_cubit.h"
#include "core/utils/currency_formatter.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_icon_button.h"
#include "core/widgets/app_label.h"
#include "features/sale_history/presentation/cubit/sales_history_cubit.h"
#include "features/sale_history/presentation/widgets/details/sale_details_panel.h"
#include "features/sale_history/presentation/widgets/sale_details_dialog.h"
#include "features/sale_history/presentation/widgets/sale_page_header.h"
#include "features/sale_history/presentation/widgets/sale_search_field.h"
#include "features/sale_history/presentation/widgets/sales_filters_bar.h"
#include "features/sale_history/presentation/widgets/sales_summary_section.h"
#include "features/sale_history/presentation/widgets/sales_table/pagination_controls.h"
#include "features/sale_history/presentation/widgets/sales_table/sale_row.h"
#include "features/sale_history/presentation/widgets/sales_table/sale_table_footer.h"
#include "features/sale_history/presentation/widgets/sales_table/sale_table_header.h"
#include "features/sale_history/presentation/widgets/sales_table/sales_table.h"
#include "features/sale_history/presentation/widgets/states/empty_sale_state.h"
#include "features/sale_history/presentation/widgets/states/error_sale_state.h"
#include "features/sale_history/presentation/widgets/states/sale_loaded_body.h"
#include "support/test_env.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

using namespace SalesHistory;

namespace {

class SalesPage : public SalesPageFixture {
protected:
    const SalesHistoryLoaded& loaded() const { return std::get<SalesHistoryLoaded>(screen->cubit()->state()); }
    SalesTable* table() const { return loadedBody()->table(); }
    void clickRow(int index) {
        QTest::mouseClick(table()->rows().at(index), Qt::LeftButton);
        settle();
    }
    static SaleDetailsDialog* visibleDialog() {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<SaleDetailsDialog*>(top); d && d->isVisible()) return d;
            for (auto* d : top->findChildren<SaleDetailsDialog*>())
                if (d->isVisible()) return d;
        }
        return nullptr;
    }
    // Waits a little for the dialog a click opens.
    SaleDetailsDialog* openDialog() const {
        TestEnv::waitUntil([] { return visibleDialog() != nullptr; });
        return visibleDialog();
    }
    QStringList markedRows() const {
        QStringList ids;
        for (const SaleRow* row : table()->rows())
            if (row->isSelected()) ids << row->saleId();
        return ids;
    }
};

TEST(SalesPagination, VisiblePages) {
    struct Case {
        int current, total;
        QList<int> pages;  // 0: a gap
    };
    const Case cases[] = {
        {1, 10, {1, 2, 0, 10}},    {3, 10, {1, 2, 3, 4, 0, 10}}, {4, 10, {1, 0, 3, 4, 5, 0, 10}},
        {8, 10, {1, 0, 7, 8, 9, 10}}, {10, 10, {1, 0, 9, 10}},   {4, 6, {1, 0, 3, 4, 5, 6}},
        {1, 7, {1, 2, 0, 7}},      {1, 1, {1}},                  {2, 5, {1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PaginationControls::_visiblePages(c.current, c.total), c.pages) << c.current << " of " << c.total;
}

TEST_F(SalesPage, PagesSortsAndShowsTheRangeInTheFooter) {
    seedThisMonth(23);
    openPage();
    ASSERT_NE(loadedBody(), nullptr);
    EXPECT_EQ(table()->rows().size(), 10);
    EXPECT_EQ(loadedBody()->summary()->values().at(1), "23");

    screen->cubit()->goToPage(3);
    waitForPage();
    EXPECT_EQ(table()->rows().size(), 3);
    EXPECT_EQ(table()->footer()->rangeLabel()->text(),
              trKey("sales.showingResults", {{"start", 21}, {"end", 23}, {"total", 23}}));
    EXPECT_FALSE(table()->footer()->pagination()->nextButton()->isEnabled());
    EXPECT_TRUE(table()->footer()->pagination()->previousButton()->isEnabled());
    table()->footer()->pagination()->pageButtons().first()->click();  // page 1
    waitForPage();
    EXPECT_EQ(loaded().currentPage, 1);

    // Newest first; a click on the date header sorts ascending.
    EXPECT_EQ(table()->rows().first()->saleId(), "S123");
    table()->header()->sortCells().at(1)->click();
    waitForPage();
    EXPECT_EQ(loaded().sortDirection, SortDirection::ascending);
    EXPECT_EQ(table()->rows().first()->saleId(), "S101");
}

// A search shows its page while its count and figures are still read: the cards wait with an
// ellipsis, the footer and the export until the count is in.
TEST_F(SalesPage, ASearchShowsItsPageBeforeItsFigures) {
    seedThisMonth(23);
    openPage();
    ASSERT_TRUE(searchHoldingFigures(QStringLiteral("S1")));  // every sale
    settle();
    ASSERT_NE(loadedBody(), nullptr);
    EXPECT_EQ(table()->rows().size(), 10);
    EXPECT_EQ(table()->footer(), nullptr);
    EXPECT_EQ(loadedBody()->summary()->values().at(1), QStringLiteral("\u2026"));
    EXPECT_FALSE(screen->header()->exportButton()->isEnabled());

    releaseFigures();
    EXPECT_EQ(loadedBody()->summary()->values().at(1), "23");
    ASSERT_NE(table()->footer(), nullptr);
    EXPECT_EQ(table()->footer()->rangeLabel()->text(),
              trKey("sales.showingResults", {{"start", 1}, {"end", 10}, {"total", 23}}));
    EXPECT_TRUE(screen->header()->exportButton()->isEnabled());
}

TEST_F(SalesPage, TheTableScrollsSidewaysOnlyWhenNarrowerThan900) {
    seedThisMonth(2);
    openPage(1300);
    for (const auto& [width, scrolls] : {std::pair{800, true}, std::pair{1000, false}}) {
        table()->setFixedWidth(width);
        settle();
        EXPECT_EQ(table()->horizontalScrollBar()->maximum() > 0, scrolls) << width;
    }
}

TEST_F(SalesPage, ARowOpensThePanelWhenWideAndTheDialogWhenNarrow) {
    seedThisMonth(3);
    openPage(1200);
    ASSERT_EQ(loadedBody()->width(), 1200);
    clickRow(1);
    ASSERT_NE(loadedBody()->panel(), nullptr);
    EXPECT_EQ(loadedBody()->panel()->saleId(), "S102");
    EXPECT_EQ(markedRows(), QStringList({"S102"}));
    EXPECT_EQ(visibleDialog(), nullptr);
    loadedBody()->panel()->shell()->closeButton()->click();
    settle();
    EXPECT_EQ(loadedBody()->panel(), nullptr);
    EXPECT_TRUE(markedRows().isEmpty());

    window->resize(1199 + 48, 860);
    settle();
    ASSERT_EQ(loadedBody()->width(), 1199);
    clickRow(0);
    EXPECT_EQ(loadedBody()->panel(), nullptr);
    SaleDetailsDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->saleId(), "S103");
    EXPECT_EQ(markedRows(), QStringList({"S103"}));
    dialog->closeButton()->click();
    TestEnv::waitUntil([this] { return !loaded().selectedSale; });
    settle();
    EXPECT_TRUE(markedRows().isEmpty());
    EXPECT_FALSE(loaded().selectedSale);
}

TEST_F(SalesPage, TheDashboardsSaleOpensOnceAfterTheLoad) {
    seedThisMonth(2);
    auto home = std::make_shared<HomeCubit>();
    SaleModel recent;
    recent.saleId = QStringLiteral("OLD-1");  // need not be listed
    recent.createdAt = QDateTime(QDate(2020, 1, 1), QTime(9, 0));
    recent.cashierName = QStringLiteral("Mona");
    recent.totalAmount = 12;
    home->selectSale(recent);
    ASSERT_EQ(home->state().action, PageAction::selectSale);

    openPage(1300, home);
    ASSERT_NE(loadedBody()->panel(), nullptr);
    EXPECT_EQ(loadedBody()->panel()->saleId(), "OLD-1");
    EXPECT_EQ(home->state().action, PageAction::none);

    openPage(1300, home);  // leaving and coming back
    EXPECT_EQ(loadedBody()->panel(), nullptr);
    EXPECT_FALSE(loaded().selectedSale);
}

TEST_F(SalesPage, ExportAsksForThePasswordFirst) {
    openPage();
    QTemporaryDir out;
    int asked = 0;
    ReportExportService::setLocationChooser([&](const QString&, const QString&) {
        ++asked;
        return std::optional<QString>(out.filePath("sales.csv"));
    });
    auto refused = screen->header()->exportSales(SalesHistory::SalesExportFormat::csv);
    ASSERT_TRUE(answerAdminPassword(false));
    settle();
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(QFileInfo::exists(out.filePath("sales.csv")));
    auto given = screen->header()->exportSales(SalesHistory::SalesExportFormat::csv);
    ASSERT_TRUE(answerAdminPassword(true));
    TestEnv::waitUntil([&] { return QFileInfo::exists(out.filePath("sales.csv")); });
    EXPECT_EQ(asked, 1);
    ReportExportService::setLocationChooser({});
}

TEST_F(SalesPage, EmptyViewsOfferWhatHelps) {
    seedThisMonth(2);
    addSale("last-year", "2020-01-01 10:00:00", 5);
    openPage();
    ASSERT_NE(loadedBody(), nullptr);
    SalesFiltersBar* bar = loadedBody()->filtersBar();
    EXPECT_FALSE(bar->resetButton()->isVisible());
    ASSERT_TRUE(TestEnv::waitUntil([&] { return window->isActiveWindow(); }));
    bar->searchField()->typeText("zzz");
    waitForPage();
    auto* empty = qobject_cast<SaleEmptyBody*>(screen->body());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->titleLabel()->text(), trKey("sales.emptyFilteredTitle"));
    EXPECT_EQ(empty->filtersBar()->searchField()->text(), "zzz");
    EXPECT_TRUE(empty->filtersBar()->searchField()->hasEditorFocus());  // typing goes on
    EXPECT_TRUE(empty->filtersBar()->resetButton()->isVisible());
    ASSERT_NE(empty->clearFiltersButton(), nullptr);
    empty->clearFiltersButton()->click();
    waitForPage();
    ASSERT_NE(loadedBody(), nullptr);
    EXPECT_EQ(loadedBody()->filtersBar()->searchField()->text(), QString());
    EXPECT_EQ(table()->rows().size(), 2);

    screen->cubit()->setDateRangeFilter(DateRangeFilter::custom);
    waitForPage();
    EXPECT_EQ(table()->rows().size(), 3);
    EXPECT_TRUE(loadedBody()->filtersBar()->resetButton()->isVisible());
}

TEST_F(SalesPage, NoSaleThisMonthLeadsToThePointOfSaleAndRefreshes) {
    addSale("last-year", "2020-01-01 10:00:00", 5);
    auto home = std::make_shared<HomeCubit>();
    openPage(1300, home);
    auto* empty = qobject_cast<SaleEmptyBody*>(screen->body());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->titleLabel()->text(), trKey("sales.emptyTitle"));
    EXPECT_EQ(empty->clearFiltersButton(), nullptr);
    ASSERT_NE(empty->pointOfSaleButton(), nullptr);
    EXPECT_EQ(empty->pointOfSaleButton()->text(), trKey("sales.openPointOfSale"));
    empty->pointOfSaleButton()->click();
    EXPECT_EQ(home->state().index, HomeDestination::pointOfSale);
    EXPECT_EQ(home->state().action, PageAction::newSale);
    seedThisMonth(1);
    empty->refreshButton()->click();
    TestEnv::waitUntil([this] { return loadedBody() != nullptr; });
    ASSERT_NE(loadedBody(), nullptr);
}

TEST_F(SalesPage, AnUnreadableRowShowsTheErrorAndRetryReloadsFromTheDefaults) {
    seedThisMonth(2);
    // Within this month as a text, so on the first page.
    addSale("bad", QDate::currentDate().toString(Qt::ISODate).toStdString() + " someday", 4);
    openPage();
    auto* error = qobject_cast<SaleErrorState*>(screen->body());
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->messageLabel()->text().contains("created_at"));
    db.exec("DELETE FROM sales WHERE id = 'bad'");
    error->retryButton()->click();
    TestEnv::waitUntil([this] { return loadedBody() != nullptr; });
    ASSERT_NE(loadedBody(), nullptr);
    EXPECT_EQ(loaded().filters, kDefaultFilters);
}

TEST_F(SalesPage, RefundingFromThePanelConfirmsAsksThePasswordAndShowsTheSaleRefunded) {
    seedThisMonth(2);
    db.exec("UPDATE products SET current_stock = 5");
    openPage(1300);
    clickRow(0);
    SaleDetailsPanel* panel = loadedBody()->panel();
    ASSERT_NE(panel, nullptr);
    const QString saleId = panel->saleId();
    ASSERT_TRUE(panel->refundButton()->isEnabled());
    panel->refundButton()->click();
    AppConfirmDialog* confirm = nullptr;
    TestEnv::waitUntil([&] {
        confirm = window->findChild<AppConfirmDialog*>();
        return confirm && confirm->isVisible();
    });
    ASSERT_NE(confirm, nullptr);
    // The confirmation names the sale and its total.
    EXPECT_TRUE(confirm->messageLabel()->text().contains(saleId)) << confirm->messageLabel()->text().toStdString();
    EXPECT_TRUE(confirm->messageLabel()->text().contains(CurrencyFormatter::format(2)))
        << confirm->messageLabel()->text().toStdString();
    confirm->confirmButton()->click();
    ASSERT_TRUE(answerAdminPassword(true));
    EXPECT_TRUE(TestEnv::waitUntil([&] {
        return db.scalar("SELECT status FROM sales WHERE id = '" + saleId.toStdString() + "'") == "refunded";
    }));
    waitForPage();
    EXPECT_TRUE(TestEnv::waitUntil([&] { return TestEnv::lastMessage(window.get()) == trKey("sales.refund.done", {{"id", saleId}}); }));
    EXPECT_EQ(db.count("sales"), 2);
    EXPECT_EQ(db.scalar("SELECT current_stock FROM products WHERE id = 'p1'"), "6.0");
    // Read again: the row is refunded, and its panel no longer offers a refund.
    clickRow(0);
    ASSERT_NE(loadedBody()->panel(), nullptr);
    ASSERT_EQ(loadedBody()->panel()->saleId(), saleId);
    EXPECT_FALSE(loadedBody()->panel()->refundButton()->isEnabled());
    EXPECT_EQ(loadedBody()->panel()->refundButton()->toolTip(), trKey("sales.refund.alreadyRefunded"));
}

TEST_F(SalesPage, RefundingFromTheDialogAsksTheSameAndClosesIt) {
    seedThisMonth(1);
    openPage(1000);
    clickRow(0);
    SaleDetailsDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->refundButton()->click();
    AppConfirmDialog* confirm = nullptr;
    TestEnv::waitUntil([&] {
        for (auto* found : QApplication::topLevelWidgets())
            if (auto* c = qobject_cast<AppConfirmDialog*>(found); c && c->isVisible()) confirm = c;
        if (!confirm) confirm = dialog->findChild<AppConfirmDialog*>();
        return confirm && confirm->isVisible();
    });
    ASSERT_NE(confirm, nullptr);
    confirm->confirmButton()->click();
    ASSERT_TRUE(answerAdminPassword(true));
    TestEnv::waitUntil([] { return visibleDialog() == nullptr; });
    EXPECT_EQ(visibleDialog(), nullptr);
    EXPECT_TRUE(TestEnv::waitUntil([&] { return db.scalar("SELECT status FROM sales") == "refunded"; }));
    EXPECT_TRUE(TestEnv::waitUntil([this] { return !loaded().selectedSale; }));
    EXPECT_EQ(db.count("sales"), 1);
}

TEST_F(SalesPage, ACancelledPasswordRefundsNothing) {
    seedThisMonth(1);
    openPage(1300);
    clickRow(0);
    loadedBody()->panel()->refundButton()->click();
    AppConfirmDialog* confirm = nullptr;
    TestEnv::waitUntil([&] {
        confirm = window->findChild<AppConfirmDialog*>();
        return confirm && confirm->isVisible();
    });
    ASSERT_NE(confirm, nullptr);
    confirm->confirmButton()->click();
    ASSERT_TRUE(answerAdminPassword(false));
    settle();
    EXPECT_EQ(db.scalar("SELECT status FROM sales"), "completed");
}

}  // namespace

namespace {

TEST_F(SalesPage, PrintReceiptPrintsTheStoredSaleAndMarksARefundedOne) {
    seedThisMonth(1);
    db.exec("UPDATE sales SET status = 'refunded'");
    openPage(1300);
    clickRow(0);
    ASSERT_NE(loadedBody()->panel(), nullptr);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("receipt.pdf"));
    ReceiptPrinter::setDialogOverride([pdf] { return std::optional<QString>(pdf); });
    loadedBody()->panel()->printButton()->click();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return TestEnv::lastMessage(window.get()) ==
                                               trKey("documents.savedTo", {{"path", QDir::toNativeSeparators(pdf)}}); }));
    ReceiptPrinter::setDialogOverride({});
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    reader.waitForFinished(60000);
    const QString text = QString::fromUtf8(reader.readAllStandardOutput());
    for (const QString& expected : {QStringLiteral("S101"), QStringLiteral("Green tea"), QStringLiteral("Mona"),
                                    trKey("receipt.refunded"), trKey("receipt.total")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
}

}  // namespace
