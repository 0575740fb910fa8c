#include "sales_page_fixture.h"

#include "core/documents/document_files.h"
#include "core/documents/report_export_service.h"
#include "core/state/admin_session_unlock_notifier.h"
#include "features/sale_history/presentation/widgets/sale_page_header.h"

#include <QDir>
#include <QFileInfo>
#include <QScrollArea>
#include <QTemporaryDir>

#include <algorithm>
#include <iterator>

#include "core/admin_auth/admin_protected_value.h"
#include "core/database/tax_journal.h"
#include "core/dependency_injection/service_locator.h"
#include "core/dialogs/app_confirm_dialog.h"
#include "core/documents/escpos_printer.h"
#include "core/documents/receipt_printer.h"
#include "core/format/currency_formatter.h"
#include "core/localization/bidi_text.h"
#include "core/localization/localization.h"
#include "core/navigation/home_cubit.h"
#include "core/state/effective_settings.h"
#include "core/sync/till_write.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_icon_button.h"
#include "core/widgets/app_label.h"
#include "features/pos/data/datasources/pos_datasource.h"
#include "features/sale_history/presentation/cubit/sales_history_cubit.h"
#include "features/sale_history/presentation/dialogs/sale_details_dialog.h"
#include "features/sale_history/presentation/dialogs/sale_refund_dialog.h"
#include "features/sale_history/presentation/sections/empty_sale_state.h"
#include "features/sale_history/presentation/sections/error_sale_state.h"
#include "features/sale_history/presentation/sections/sale_details_panel.h"
#include "features/sale_history/presentation/sections/sale_items_table.h"
#include "features/sale_history/presentation/sections/sale_loaded_body.h"
#include "features/sale_history/presentation/tables/pagination_controls.h"
#include "features/sale_history/presentation/tables/sale_row.h"
#include "features/sale_history/presentation/tables/sale_table_footer.h"
#include "features/sale_history/presentation/tables/sale_table_header.h"
#include "features/sale_history/presentation/tables/sales_table.h"
#include "features/sale_history/presentation/widgets/payment_summary_card.h"
#include "features/sale_history/presentation/widgets/sale_header_chips.h"
#include "features/sale_history/presentation/widgets/sale_page_header.h"
#include "features/sale_history/presentation/widgets/sale_search_field.h"
#include "features/sale_history/presentation/widgets/sales_filters_bar.h"
#include "features/sale_history/presentation/widgets/sales_summary_section.h"
#include "support/escpos_reading.h"
#include "support/print_listener.h"
#include "support/scoped_settings.h"
#include "support/test_env.h"

#include <SQLiteCpp/Transaction.h>

#include <QApplication>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>

#include <QTest>
#include <algorithm>
#include <iterator>

using namespace sale_history;

namespace {

class SalesPage : public SalesPageFixture {
protected:
    const SalesHistoryLoaded& loaded() const { return std::get<SalesHistoryLoaded>(screen->cubit()->state()); }
    SalesTable* table() const { return loadedBody()->table(); }
    void clickRow(int index) {
        QTest::mouseClick(table()->rows().at(index), Qt::LeftButton);
        TestEnv::flushEvents();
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
    // The refund dialog a click opens, waiting a little for it.
    static SaleRefundDialog* refundDialog() {
        SaleRefundDialog* found = nullptr;
        TestEnv::waitUntil([&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (auto* d = qobject_cast<SaleRefundDialog*>(top); d && d->isVisible()) found = d;
                for (auto* d : top->findChildren<SaleRefundDialog*>())
                    if (d->isVisible()) found = d;
            }
            return found != nullptr;
        });
        return found;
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
        {1, 10, {1, 2, 0, 10}},
        {3, 10, {1, 2, 3, 4, 0, 10}},
        {4, 10, {1, 0, 3, 4, 5, 0, 10}},
        {8, 10, {1, 0, 7, 8, 9, 10}},
        {10, 10, {1, 0, 9, 10}},
        {4, 6, {1, 0, 3, 4, 5, 6}},
        {1, 7, {1, 2, 0, 7}},
        {1, 1, {1}},
        {2, 5, {1, 2, 3, 4, 5}},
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
    TestEnv::flushEvents();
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

// The summary cards share the page's width without sideways scrolling: at 1440 wide the
// page beside the sidebar is 1132, which holds two rows of three.
TEST_F(SalesPage, TheSummaryCardsFitThePageWidth) {
    seedThisMonth(2);
    for (const auto& [body, columns] : {std::pair{1132, 3}, std::pair{1600, 6}, std::pair{700, 2}}) {
        SCOPED_TRACE(body);
        openPage(body);
        ASSERT_NE(loadedBody(), nullptr);
        SalesSummarySection* summary = loadedBody()->summary();
        EXPECT_EQ(summary->columns(), columns);
        EXPECT_LE(summary->width(), body);
        EXPECT_EQ(summary->findChild<QScrollArea*>(), nullptr);
        for (QWidget* card : summary->cardWidgets()) {
            EXPECT_GE(card->x(), 0);
            EXPECT_LE(card->geometry().right(), summary->width() - 1);
            EXPECT_GE(card->width(), SalesSummarySection::kMinimumCardWidth);
            for (AppLabel* text : card->findChildren<AppLabel*>())
                EXPECT_FALSE(text->isElided()) << text->text().toStdString();
        }
    }
}

TEST_F(SalesPage, TheTableScrollsSidewaysOnlyWhenNarrowerThan900) {
    seedThisMonth(2);
    openPage(1300);
    for (const auto& [width, scrolls] : {std::pair{800, true}, std::pair{1000, false}}) {
        table()->setFixedWidth(width);
        TestEnv::flushEvents();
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
    TestEnv::flushEvents();
    EXPECT_EQ(loadedBody()->panel(), nullptr);
    EXPECT_TRUE(markedRows().isEmpty());

    window->resize(1199 + 48, 860);
    TestEnv::flushEvents();
    ASSERT_EQ(loadedBody()->width(), 1199);
    clickRow(0);
    EXPECT_EQ(loadedBody()->panel(), nullptr);
    SaleDetailsDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->saleId(), "S103");
    EXPECT_EQ(markedRows(), QStringList({"S103"}));
    dialog->closeButton()->click();
    TestEnv::waitUntil([this] { return !loaded().selectedSale; });
    TestEnv::flushEvents();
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
    auto refused = screen->header()->exportSales(sale_history::SalesExportFormat::csv);
    ASSERT_TRUE(answerAdminPassword(false));
    TestEnv::flushEvents();
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(QFileInfo::exists(out.filePath("sales.csv")));
    auto given = screen->header()->exportSales(sale_history::SalesExportFormat::csv);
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
    SaleRefundDialog* confirm = refundDialog();
    ASSERT_NE(confirm, nullptr);
    // The confirmation names the sale by its number and its total, masked while the
    // administrator lock is on; everything is one click.
    EXPECT_TRUE(confirm->messageLabel()->text().contains(saleId)) << confirm->messageLabel()->text().toStdString();
    EXPECT_FALSE(confirm->messageLabel()->text().contains(CurrencyFormatter::format(2)))
        << confirm->messageLabel()->text().toStdString();
    EXPECT_TRUE(confirm->messageLabel()->text().contains(AdminProtection::mask()));
    const auto lock = serviceLocator().get<AdminSessionUnlockNotifier>();
    lock->unlock();
    EXPECT_TRUE(confirm->messageLabel()->text().contains(CurrencyFormatter::format(2)))
        << confirm->messageLabel()->text().toStdString();
    lock->lock();  // the refund asks the password again
    confirm->everythingButton()->click();
    confirm->confirmButton()->click();
    ASSERT_TRUE(answerAdminPassword(true));
    EXPECT_TRUE(TestEnv::waitUntil(
        [&] { return db.scalar("SELECT status FROM sales WHERE id = '" + saleId.toStdString() + "'") == "refunded"; }));
    waitForPage();
    EXPECT_TRUE(TestEnv::waitUntil([&] {
        return TestEnv::lastMessage(window.get()) ==
               trKey("sales.refund.done", {{"id", BidiText::leftToRight(saleId)}});
    }));
    EXPECT_EQ(db.count("sales"), 2);
    EXPECT_EQ(db.scalar("SELECT current_stock FROM products WHERE id = 'p1'"), "6.0");
    // Read again: the row is refunded, and its panel no longer offers a refund.
    clickRow(0);
    ASSERT_NE(loadedBody()->panel(), nullptr);
    ASSERT_EQ(loadedBody()->panel()->saleId(), saleId);
    EXPECT_FALSE(loadedBody()->panel()->refundButton()->isEnabled());
    EXPECT_EQ(loadedBody()->panel()->refundButton()->toolTip(), trKey("sales.refund.alreadyRefunded"));
}

// A sale changed elsewhere while its refund was being confirmed: the write refuses, nothing is
// given back, and the person reads why in their language rather than the data layer's text.
TEST_F(SalesPage, ARefundTheSaleNoLongerAllowsSaysWhyAndChangesNothing) {
    const struct {
        const char* what;
        const char* change;  // run on the sale, by id, after the refund was confirmed
        const char* shown;
    } cases[] = {
        {"refunded by another till", "UPDATE sales SET status = 'refunded' WHERE id = ?",
         "sales.refund.alreadyRefunded"},
        {"cancelled meanwhile", "UPDATE sales SET status = 'cancelled' WHERE id = ?", "sales.refund.notRefundable"},
        {"its lines gone", "DELETE FROM sale_items WHERE sale_id = ?", "sales.refund.changed"},
    };
    seedThisMonth(3);
    db.exec("UPDATE products SET current_stock = 5");
    openPage(1300);
    for (int row = 0; row < 3; ++row) {
        const auto& c = cases[row];
        SCOPED_TRACE(c.what);
        clickRow(row);
        SaleDetailsPanel* panel = loadedBody()->panel();
        ASSERT_NE(panel, nullptr);
        const std::string saleId = panel->saleId().toStdString();
        panel->refundButton()->click();
        SaleRefundDialog* confirm = refundDialog();
        ASSERT_NE(confirm, nullptr);
        confirm->everythingButton()->click();
        confirm->confirmButton()->click();
        std::string change = c.change;
        change.replace(change.find('?'), 1, "'" + saleId + "'");
        db.exec(change);
        const std::string statusBefore = db.scalar("SELECT status FROM sales WHERE id = '" + saleId + "'");
        // The password is asked until the session is unlocked, then not again.
        if (!AdminProtection::revealed()) {
            ASSERT_TRUE(answerAdminPassword(true));
        }
        EXPECT_TRUE(TestEnv::waitUntil([&] { return TestEnv::lastMessage(window.get()) == trKey(c.shown); }))
            << TestEnv::lastMessage(window.get()).toStdString();
        EXPECT_EQ(db.scalar("SELECT status FROM sales WHERE id = '" + saleId + "'"), statusBefore);
        EXPECT_EQ(db.count("sale_refunds"), 0);
        EXPECT_EQ(db.scalar("SELECT current_stock FROM products WHERE id = 'p1'"), "5.0");
    }
}

TEST_F(SalesPage, RefundingFromTheDialogAsksTheSameAndClosesIt) {
    seedThisMonth(1);
    openPage(1000);
    clickRow(0);
    SaleDetailsDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->refundButton()->click();
    SaleRefundDialog* confirm = refundDialog();
    ASSERT_NE(confirm, nullptr);
    confirm->everythingButton()->click();
    confirm->confirmButton()->click();
    ASSERT_TRUE(answerAdminPassword(true));
    TestEnv::waitUntil([] { return visibleDialog() == nullptr; });
    EXPECT_EQ(visibleDialog(), nullptr);
    EXPECT_TRUE(TestEnv::waitUntil([&] { return db.scalar("SELECT status FROM sales") == "refunded"; }));
    EXPECT_TRUE(TestEnv::waitUntil([this] { return !loaded().selectedSale; }));
    EXPECT_EQ(db.count("sales"), 1);
}

// With tax invoices on, a refund is not confirmed without its reason, which it says only once
// confirm was pressed without one; the reason is kept and the sale's details show it.
TEST_F(SalesPage, TheRefundAsksWhyAndTheDetailsShowTheReason) {
    ScopedSettings scoped;
    EffectiveSettingsValues values = EffectiveSettings::current();
    values.issueTaxInvoices = true;
    EffectiveSettings::instance().set(values);
    seedThisMonth(1);
    openPage(1300);
    clickRow(0);
    loadedBody()->panel()->refundButton()->click();
    SaleRefundDialog* confirm = refundDialog();
    ASSERT_NE(confirm, nullptr);
    EXPECT_TRUE(confirm->reasonRequired());
    EXPECT_FALSE(confirm->errorLabel()->isVisible());
    confirm->everythingButton()->click();
    ASSERT_TRUE(confirm->confirmButton()->isEnabled());
    QTest::keyClicks(confirm->reasonField(), QStringLiteral("   "));
    confirm->confirmButton()->click();
    TestEnv::flushEvents();
    EXPECT_TRUE(confirm->isVisible());
    EXPECT_TRUE(confirm->errorLabel()->isVisible());
    EXPECT_EQ(confirm->errorLabel()->text(), trKey("sales.refund.reasonMissing"));
    EXPECT_EQ(db.scalar("SELECT status FROM sales"), "completed");
    QTest::keyClicks(confirm->reasonField(), QStringLiteral("Broken seal"));
    EXPECT_FALSE(confirm->errorLabel()->isVisible());
    confirm->confirmButton()->click();
    ASSERT_TRUE(answerAdminPassword(true));
    EXPECT_TRUE(TestEnv::waitUntil([&] { return db.scalar("SELECT status FROM sales") == "refunded"; }));
    EXPECT_EQ(db.scalar("SELECT reason FROM refund_reasons"), "Broken seal");
    waitForPage();
    clickRow(0);
    ASSERT_NE(loadedBody()->panel(), nullptr);
    QStringList shown;
    for (const AppLabel* label : loadedBody()->panel()->findChildren<AppLabel*>()) shown << label->text();
    EXPECT_TRUE(shown.contains(trKey("sales.details.refundReason"))) << shown.join('|').toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Broken seal"))) << shown.join('|').toStdString();
}

// A sale keeps the kind of document it was sold with: with tax invoices off now, the refund
// of a sale sold with an invoice still asks why (its credit note states it), and that of a
// sale sold without one does not.
TEST_F(SalesPage, TheRefundAsksWhyOfASaleSoldWithAnInvoiceWhateverTheSettingNow) {
    ScopedSettings scoped;
    EffectiveSettingsValues values = EffectiveSettings::current();
    values.issueTaxInvoices = false;
    EffectiveSettings::instance().set(values);
    serviceLocator().registerInstance<PosDatasource>(std::make_shared<PosDatasource>(db.shared()));
    seedThisMonth(2);
    const QString invoiced = QStringLiteral("S102");
    TestEnv::wait(db.service().run([invoiced](SQLite::Database& c) {
        SQLite::Transaction transaction(c);
        till_sync::TillWrite till(c);
        TaxJournal::issue(c, TaxJournal::Kind::invoice, invoiced, QString(), QJsonObject(),
                          QDateTime::currentDateTime());
        till.commit(transaction);
    }));
    openPage(1300);
    const struct {
        const char* number;
        bool asksWhy;
    } cases[] = {{"S102", true}, {"S101", false}};
    for (const auto& sale : cases) {
        SCOPED_TRACE(sale.number);
        const int row = table()->rows().at(0)->saleId() == QLatin1String(sale.number) ? 0 : 1;
        clickRow(row);
        loadedBody()->panel()->refundButton()->click();
        SaleRefundDialog* confirm = refundDialog();
        ASSERT_NE(confirm, nullptr);
        EXPECT_EQ(confirm->reasonRequired(), sale.asksWhy);
        confirm->everythingButton()->click();
        const QPointer<SaleRefundDialog> shown(confirm);
        confirm->confirmButton()->click();
        TestEnv::flushEvents();
        // Asked why, it stays and says so; otherwise the password comes next, refused here.
        if (sale.asksWhy) {
            ASSERT_TRUE(shown && shown->isVisible());
            EXPECT_TRUE(shown->errorLabel()->isVisible());
            shown->cancelButton()->click();
        } else {
            EXPECT_TRUE(answerAdminPassword(false));
        }
        EXPECT_TRUE(TestEnv::waitUntil([shown] { return !shown || !shown->isVisible(); }));
        EXPECT_EQ(db.count("refund_reasons"), 0);
    }
}

TEST_F(SalesPage, ACancelledPasswordRefundsNothing) {
    seedThisMonth(1);
    openPage(1300);
    clickRow(0);
    loadedBody()->panel()->refundButton()->click();
    SaleRefundDialog* confirm = refundDialog();
    ASSERT_NE(confirm, nullptr);
    confirm->everythingButton()->click();
    confirm->confirmButton()->click();
    ASSERT_TRUE(answerAdminPassword(false));
    TestEnv::flushEvents();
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
    ASSERT_TRUE(TestEnv::waitUntil([&] { return TestEnv::lastMessage(window.get()) == Documents::savedText(pdf); }));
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

namespace {

// With an ESC/POS printer the stored sale's receipt goes to it as raster, without a
// dialog and without the drawer; a printer that is gone says why.
TEST_F(SalesPage, PrintReceiptGoesToTheReceiptPrinterWhenOneIsSet) {
    ScopedSettings scoped;
    PrintListener printer;
    const auto usePrinter = [](quint16 port) {
        EffectiveSettingsValues values = EffectiveSettings::current();
        values.receiptPrinter = QStringLiteral("network");
        values.printerHost = QStringLiteral("127.0.0.1");
        values.printerPort = port;
        values.cashDrawer = true;
        EffectiveSettings::instance().set(values);
    };
    usePrinter(printer.port());
    seedThisMonth(1);
    openPage(1300);
    clickRow(0);
    ASSERT_NE(loadedBody()->panel(), nullptr);
    loadedBody()->panel()->printButton()->click();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return printer.jobs().size() == 1; }));
    EXPECT_EQ(readEscPos(printer.jobs()[0].bytes).commands, QStringList({"initialise", "raster", "feed", "cut"}));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return TestEnv::lastMessage(window.get()) == trKey("receipt.printed"); }));

    const quint16 closed = PrintListener::closedPort();
    usePrinter(closed);
    loadedBody()->panel()->printButton()->click();
    const RawPrinter::Target target{RawPrinter::Target::Kind::network, QStringLiteral("127.0.0.1"), closed, {}};
    const QString refused = EscPosPrinter::failureText({RawPrinter::Failure::refused, 0, {}}, target);
    EXPECT_TRUE(TestEnv::waitUntil([&] { return TestEnv::lastMessage(window.get()) == refused; }));
}

}  // namespace

namespace {

// Counts and amounts go through the one formatter every page uses: grouped, in the
// language's digits, never "1295" beside another page's "1,295".
TEST_F(SalesPage, CountsAreGroupedAsOnEveryOtherPage) {
    const QDateTime first(QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1), QTime(9, 0));
    addSale("BULK", stamp(first), 1295, {{"p1", 1295, 1}});
    for (const QString& locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
        Localization::instance().setLocale(locale);
        const QString grouped = CurrencyFormatter::formatNumber(1295, 0);
        ASSERT_NE(grouped, QStringLiteral("1295")) << locale.toStdString();
        openPage(1300);
        ASSERT_NE(loadedBody(), nullptr);
        ASSERT_EQ(table()->rows().size(), 1);
        EXPECT_EQ(table()->rows().first()->quantityLabel()->text(), grouped) << locale.toStdString();
        EXPECT_EQ(loadedBody()->summary()->values().at(3), grouped) << locale.toStdString();
        const SaleTableFooter footer(1295, 1, 130, 10, {});
        EXPECT_EQ(footer.rangeLabel()->text(),
                  trKey("sales.showingResults", {{"start", CurrencyFormatter::formatNumber(1, 0)},
                                                 {"end", CurrencyFormatter::formatNumber(10, 0)},
                                                 {"total", grouped}}))
            << locale.toStdString();
        EXPECT_TRUE(footer.rangeLabel()->text().contains(grouped)) << locale.toStdString();
        clickRow(0);
        ASSERT_NE(loadedBody()->panel(), nullptr);
        const auto rows = loadedBody()->panel()->findChild<PaymentSummaryCard*>()->rows();
        EXPECT_EQ(rows.at(1).second, grouped) << locale.toStdString();
        window.reset();
        TestEnv::flushEvents();
    }
    Localization::instance().setLocale(QStringLiteral("en"));
}

// While the administrator session is locked a row's total is masked like the revenue it
// adds up to; the password shows every row's total.
TEST_F(SalesPage, RowTotalsStayMaskedUntilThePasswordIsGiven) {
    seedThisMonth(3);
    openPage(1300);
    ASSERT_EQ(table()->rows().size(), 3);
    for (const SaleRow* row : table()->rows()) {
        ASSERT_NE(row->totalValue(), nullptr);
        EXPECT_FALSE(row->totalValue()->isRevealed()) << row->saleId().toStdString();
        EXPECT_TRUE(row->totalValue()->placeholderLabel()->isVisible());
        EXPECT_FALSE(row->totalValue()->child()->isVisible());
    }
    QTest::mouseClick(table()->rows().first()->totalValue(), Qt::LeftButton);
    ASSERT_TRUE(answerAdminPassword(true));
    ASSERT_TRUE(TestEnv::waitUntil([this] { return table()->rows().last()->totalValue()->isRevealed(); }));
    TestEnv::flushEvents();
    QStringList totals;
    for (const SaleRow* row : table()->rows()) {
        EXPECT_TRUE(row->totalValue()->child()->isVisible());
        totals << static_cast<AppLabel*>(row->totalValue()->child())->text();
    }
    EXPECT_EQ(totals,
              QStringList({CurrencyFormatter::format(3), CurrencyFormatter::format(2), CurrencyFormatter::format(1)}));
}

// A refunded or cancelled sale says so on its row and in its details, and its refund button
// is drawn off and says why instead of looking active and doing nothing.
TEST_F(SalesPage, ASaleThatNoLongerCountsIsMarkedAndCannotBeRefundedAgain) {
    seedThisMonth(3);
    db.exec("UPDATE sales SET status = 'refunded' WHERE id = 'S102'");
    db.exec("UPDATE sales SET status = 'cancelled' WHERE id = 'S101'");
    struct Case {
        const char* id;
        const char* mark;     // empty: none
        const char* refusal;  // empty: refundable
    };
    const Case cases[] = {
        {"S103", "", ""},
        {"S102", "sales.statusRefunded", "sales.refund.alreadyRefunded"},
        {"S101", "sales.statusCancelled", "sales.refund.notRefundable"},
    };
    for (const int width : {1300, 1000}) {
        openPage(width);
        ASSERT_EQ(table()->rows().size(), 3);
        for (int i = 0; i < 3; ++i) {
            const Case& c = cases[i];
            SaleRow* row = table()->rows().at(i);
            ASSERT_EQ(row->saleId(), QString::fromLatin1(c.id));
            const QString mark = *c.mark ? trKey(c.mark) : QString();
            EXPECT_EQ(row->statusMark() ? static_cast<PaintedLabel*>(row->statusMark())->label() : QString(), mark)
                << c.id;
            EXPECT_EQ(static_cast<AppLabel*>(row->totalValue()->child())->textStyle().font.strikeOut(), *c.mark != 0)
                << c.id;

            clickRow(i);
            QAbstractButton* refund = nullptr;
            QWidget* details = nullptr;
            SaleDetailsDialog* dialog = nullptr;
            if (width >= SaleLoadedBody::kPanelBreakpoint) {
                ASSERT_NE(loadedBody()->panel(), nullptr) << c.id;
                details = loadedBody()->panel();
                refund = loadedBody()->panel()->refundButton();
            } else {
                dialog = openDialog();
                ASSERT_NE(dialog, nullptr) << c.id;
                details = dialog;
                refund = dialog->refundButton();
            }
            const QString refusal = *c.refusal ? trKey(c.refusal) : QString();
            const auto* pill = details->findChild<SaleStatusPill*>();
            ASSERT_NE(pill, nullptr);
            EXPECT_EQ(pill->label(), *c.mark ? mark : trKey("sales.statusCompleted")) << c.id;
            EXPECT_EQ(refund->isEnabled(), refusal.isEmpty()) << c.id;
            EXPECT_EQ(refund->toolTip(), refusal) << c.id;
            auto* reason = details->findChild<AppLabel*>(QStringLiteral("refundRefusal"));
            EXPECT_EQ(reason ? reason->text() : QString(), refusal) << c.id;
            if (reason) {
                EXPECT_TRUE(reason->isVisible()) << c.id;
            }
            if (!refusal.isEmpty()) {
                // Drawn unlike the active button, and a click asks nothing.
                const QImage off = refund->grab().toImage();
                refund->setEnabled(true);
                const QImage on = refund->grab().toImage();
                refund->setEnabled(false);
                EXPECT_NE(off, on) << c.id;
                QTest::mouseClick(refund, Qt::LeftButton);
                TestEnv::flushEvents();
                const auto* confirm = window->findChild<SaleRefundDialog*>();
                EXPECT_TRUE(!confirm || !confirm->isVisible()) << c.id;
            }
            if (dialog) {
                dialog->closeButton()->click();
                TestEnv::waitUntil([this] { return !loaded().selectedSale; });
            } else {
                loadedBody()->panel()->shell()->closeButton()->click();
            }
            TestEnv::flushEvents();
        }
    }
    EXPECT_EQ(db.scalar("SELECT group_concat(status, ',') FROM (SELECT status FROM sales ORDER BY id)"),
              "cancelled,refunded,completed");
}

}  // namespace

namespace {

// Part of a sale given back from its panel: the dialog offers each line, the units chosen go
// back on stock, the row says part refunded, its details and reprinted receipt show what
// was given back.
TEST_F(SalesPage, RefundingPartOfASaleFromThePanel) {
    addProduct("p2", "Lemon cake", 4, 2);
    const QDateTime first(QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1), QTime(9, 0));
    addSale("MIX", stamp(first), 14, {{"p1", 3, 2}, {"p2", 2, 4}});
    db.exec("UPDATE products SET current_stock = 5");
    openPage(1300);
    clickRow(0);
    ASSERT_NE(loadedBody()->panel(), nullptr);
    loadedBody()->panel()->refundButton()->click();
    SaleRefundDialog* choice = refundDialog();
    ASSERT_NE(choice, nullptr);
    ASSERT_EQ(choice->quantityBoxes().size(), 2);
    EXPECT_EQ(choice->quantityBoxes()[0]->value(), 0);
    EXPECT_EQ(choice->quantityBoxes()[1]->value(), 0);
    // The amounts show once the administrator lock is open.
    const auto lock = serviceLocator().get<AdminSessionUnlockNotifier>();
    lock->unlock();
    choice->everythingButton()->click();
    EXPECT_EQ(choice->quantityBoxes()[0]->value(), 3);
    EXPECT_EQ(choice->quantityBoxes()[1]->value(), 2);
    EXPECT_EQ(choice->amountLabel()->text(), trKey("sales.refund.amount", {{"amount", CurrencyFormatter::format(14)}}));
    choice->quantityBoxes()[0]->setValue(1);
    choice->quantityBoxes()[1]->setValue(0);
    EXPECT_EQ(choice->amountLabel()->text(), trKey("sales.refund.amount", {{"amount", CurrencyFormatter::format(2)}}));
    choice->quantityBoxes()[0]->setValue(0);
    EXPECT_FALSE(choice->confirmButton()->isEnabled());
    choice->quantityBoxes()[0]->setValue(1);
    choice->quantityBoxes()[1]->setValue(1);
    EXPECT_EQ(choice->amountLabel()->text(), trKey("sales.refund.amount", {{"amount", CurrencyFormatter::format(6)}}));
    lock->lock();  // the refund asks the password again
    choice->confirmButton()->click();
    ASSERT_TRUE(answerAdminPassword(true));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return db.count("sale_refunds") == 1; }));
    waitForPage();
    EXPECT_TRUE(TestEnv::waitUntil([&] {
        return TestEnv::lastMessage(window.get()) ==
               trKey("sales.refund.partDone",
                     {{"id", BidiText::leftToRight("MIX")}, {"amount", CurrencyFormatter::format(6)}});
    }));
    EXPECT_EQ(db.scalar("SELECT status || ' ' || total_amount FROM sales"), "completed 8.0");
    EXPECT_EQ(db.scalar("SELECT group_concat(id || ':' || current_stock) FROM products"), "p1:6.0,p2:6.0");

    ASSERT_EQ(table()->rows().size(), 1);
    SaleRow* row = table()->rows().first();
    ASSERT_NE(row->statusMark(), nullptr);
    EXPECT_EQ(static_cast<PaintedLabel*>(row->statusMark())->label(), trKey("sales.statusPartRefunded"));
    EXPECT_EQ(row->quantityLabel()->text(), "3");
    clickRow(0);
    SaleDetailsPanel* panel = loadedBody()->panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->refundButton()->isEnabled());  // the rest can still be given back
    const auto* lines = panel->findChild<SaleItemsTable*>();
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->refundedRowTexts().size(), 2);
    const auto summary = panel->findChild<PaymentSummaryCard*>()->rows();
    EXPECT_EQ(summary.last(), std::make_pair(trKey("sales.netTotal"), CurrencyFormatter::format(8)));

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("receipt.pdf"));
    ReceiptPrinter::setDialogOverride([pdf] { return std::optional<QString>(pdf); });
    panel->printButton()->click();
    ASSERT_TRUE(TestEnv::waitUntil(
        [&] { return QFileInfo::exists(pdf) && TestEnv::lastMessage(window.get()) == Documents::savedText(pdf); }));
    ReceiptPrinter::setDialogOverride({});
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    reader.waitForFinished(60000);
    const QString text = QString::fromUtf8(reader.readAllStandardOutput());
    for (const QString& expected :
         {trKey("receipt.refundedItems"), trKey("receipt.refundedTotal"), trKey("receipt.netTotal"),
          CurrencyFormatter::format(14), CurrencyFormatter::format(-6), CurrencyFormatter::format(8)})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
}

}  // namespace

// A row counts its lines and adds up its quantities: a weighed line keeps its fraction.
TEST_F(SalesPage, RowsCountLinesAndAddQuantitiesWithTheirFractions) {
    addProduct("p2", "Cheese by weight", 9, 5);
    const QDate today = QDate::currentDate();
    const QDateTime first(QDate(today.year(), today.month(), 1), QTime(0, 0));
    const struct {
        const char* id;
        std::vector<Line> lines;
        const char* count;
        const char* sum;
    } cases[] = {
        {"W1", {{"p2", 1.25, 9}, {"p1", 3, 1}}, "2", "4.25"},
        {"W2", {{"p1", 10, 1}, {"p2", 4.25, 9}}, "2", "14.25"},
        {"W3", {{"p1", 20.5, 1}, {"p2", 0.5, 9}}, "2", "21"},
        {"W4", {{"p1", 2, 1}, {"p1", 3, 1}, {"p2", 0.125, 9}}, "3", "5.125"},
    };
    int hour = 0;
    for (const auto& c : cases) addSale(c.id, stamp(first.addSecs(++hour * 3600)), 10, c.lines);
    openPage(1300);
    ASSERT_EQ(table()->rows().size(), std::ssize(cases));
    for (const auto& c : cases) {
        const auto rows = table()->rows();
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [&c](const SaleRow* r) { return r->saleId() == QLatin1String(c.id); });
        ASSERT_NE(row, rows.end()) << c.id;
        EXPECT_EQ((*row)->itemsLabel()->text(), QString::fromLatin1(c.count)) << c.id;
        EXPECT_EQ((*row)->quantityLabel()->text(), QString::fromLatin1(c.sum)) << c.id;
    }
}
