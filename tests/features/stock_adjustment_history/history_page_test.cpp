#include "history_page_fixture.h"

#include "core/components/desktop_detail_dialog.h"
#include "core/documents/document_actions.h"
#include "core/documents/report_export_service.h"
#include "core/localization/localization.h"
#include "core/navigation/home_cubit.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_icon_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/custom_text_field.h"
#include "core/widgets/page_header.h"
#include "features/stock_adjustment_history/presentation/cubit/stock_adjustment_history_cubit.h"
#include "features/stock_adjustment_history/presentation/dialogs/adjustment_details_dialog.h"
#include "features/stock_adjustment_history/presentation/screens/history_error_state.h"
#include "features/stock_adjustment_history/presentation/screens/stock_adjustment_history.h"
#include "features/stock_adjustment_history/presentation/screens/stock_adjustment_history_view.h"
#include "features/stock_adjustment_history/presentation/sections/adjustment_details_content.h"
#include "features/stock_adjustment_history/presentation/sections/adjustment_details_section.h"
#include "features/stock_adjustment_history/presentation/sections/adjustment_product_row.h"
#include "features/stock_adjustment_history/presentation/sections/adjustment_products_table.h"
#include "features/stock_adjustment_history/presentation/sections/adjustment_summary_card.h"
#include "features/stock_adjustment_history/presentation/sections/date_range_dropdown.h"
#include "features/stock_adjustment_history/presentation/sections/filters_section.h"
#include "features/stock_adjustment_history/presentation/sections/history_header.h"
#include "features/stock_adjustment_history/presentation/tables/adjustment_row.h"
#include "features/stock_adjustment_history/presentation/tables/adjustment_table_section.h"
#include "features/stock_adjustment_history/presentation/tables/history_table.h"
#include "features/stock_adjustment_history/presentation/tables/pagination_widget.h"
#include "support/test_env.h"
#include "support/xlsx_cells.h"

#include <QDir>
#include <QFile>
#include <QFuture>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>

using namespace stock_adjustment_history;

namespace {

using Shown = StockAdjustmentHistoryView::Shown;

class HistoryPageTest : public HistoryPageFixture {
protected:
    void SetUp() override {
        insertProduct("p1", "Orange juice", "JU-1");
        insertProduct("p2", "Green tea", "TEA-2");
    }
    std::shared_ptr<StockAdjustmentHistoryCubit> cubit() const { return page->cubit(); }
};

TEST_F(HistoryPageTest, TableListsEveryFilteredAdjustmentWithItsFigures) {
    for (int i = 0; i < 23; ++i)
        insertAdjustment("adj-" + std::to_string(100 + i), storedNowPlus(-3600 - i * 60), "correction", "completed",
                         "Admin", 2.5, {{"p1", 1}});
    insertAdjustment("zero-sum", storedNowPlus(-60), "lost", "draft", "Mona", -1234.5, {{"p1", 3}, {"p2", -3}});
    insertAdjustment("no-value", storedNowPlus(-120), "sample", "cancelled", "Sam", 0, {{"p2", -4}});
    openPage();
    ASSERT_EQ(view()->shown(), Shown::content);
    HistoryTable* table = view()->tableSection()->table();
    EXPECT_EQ(table->rowsView()->rowCount(), 25u);
    EXPECT_FALSE(table->showsEmptyResults());
    EXPECT_EQ(view()->tableSection()->pagination()->resultsText(), "Showing 1 to 10 of 25 results");

    AdjustmentRow* zero = rowWidget(0);
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->cellTexts(), (QStringList{"zero-sum", zero->cellTexts()[1], "Lost", "2 SKUs", "+0 units",
                                              "E£ -1,234.50", "Mona", "DRAFT"}));
    EXPECT_EQ(zero->quantityLabel()->effectiveColor(), AppTheme::colors().onSurfaceMuted);
    EXPECT_EQ(zero->valueLabel()->effectiveColor(), AppTheme::colors().error);
    AdjustmentRow* noValue = rowWidget(1);
    EXPECT_EQ(noValue->cellTexts()[4], "-4 units");
    EXPECT_EQ(noValue->cellTexts()[5], "E£ 0.00");
    EXPECT_EQ(noValue->valueLabel()->effectiveColor(), AppTheme::colors().onSurfaceMuted);
    EXPECT_EQ(rowWidget(24)->cellTexts()[5], "E£ +2.50");
    // rows are built for the part on screen only
    EXPECT_LT(table->rowsView()->visibleRows().size(), 25u);

    cubit()->updateSearchText(QStringLiteral("nothing like this"));
    EXPECT_TRUE(TestEnv::waitFor([&] { return table->showsEmptyResults(); }));
    EXPECT_EQ(table->emptyText(), trKey("stockAdjustments.noResults"));
    EXPECT_EQ(view()->tableSection()->pagination()->resultsText(), "Showing 0 to 0 of 0 results");
}

// A period without adjustments says what the page is for and how to make the first one.
TEST_F(HistoryPageTest, AnEmptyPeriodSaysWhatAdjustmentsAreFor) {
    openPage();
    HistoryTable* table = view()->tableSection()->table();
    EXPECT_TRUE(TestEnv::waitUntil([&] { return table->showsEmptyResults(); }));
    EXPECT_EQ(table->emptyText(), trKey("stockAdjustments.noAdjustmentsInPeriod"));
}

TEST_F(HistoryPageTest, NarrowTableScrollsSideways) {
    insertAdjustment("a1", storedNowPlus(-60));
    openPage(QSize(700, 700));
    HistoryTable* table = view()->tableSection()->table();
    EXPECT_GE(table->content()->width(), HistoryTable::kMinWidth);
    EXPECT_GT(table->horizontalArea()->horizontalScrollBar()->maximum(), 0);
}

// A content width of 1200 is narrow (dialog), 1201 wide (side panel).
TEST_F(HistoryPageTest, SelectionOpensADialogUpTo1200AndAPanelAbove) {
    insertAdjustment("a1", storedNowPlus(-60), "damaged", "completed", "Admin", 0, {{"p1", 1}});
    insertAdjustment("a2", storedNowPlus(-120), "theft", "completed", "Admin", 0, {{"p2", -1}});
    for (int width : {1200, 1201}) {
        SCOPED_TRACE(width);
        openPage(QSize(width, 760));
        ASSERT_EQ(view()->width(), width);
        clickRow(0);
        ASSERT_TRUE(cubit()->state().selectedAdjustment);
        EXPECT_EQ(cubit()->state().selectedAdjustment->id, "a1");
        EXPECT_TRUE(rowWidget(0)->isSelected());
        if (width == 1200) {
            ASSERT_NE(view()->openDialog(), nullptr);
            EXPECT_EQ(view()->sidePanel(), nullptr);
            EXPECT_EQ(view()->openDialog()->adjustment().id, "a1");
            // closing clears the selection, so the same row opens it again
            view()->openDialog()->reject();
            TestEnv::flushEvents();
            EXPECT_FALSE(cubit()->state().selectedAdjustment);
            EXPECT_EQ(view()->openDialog(), nullptr);
            clickRow(0);
            ASSERT_NE(view()->openDialog(), nullptr);
            // a reset of the filters leaves the selection and its dialog
            cubit()->resetFilters();
            TestEnv::flushEvents();
            EXPECT_NE(view()->openDialog(), nullptr);
            view()->openDialog()->reject();
            TestEnv::flushEvents();
        } else {
            EXPECT_EQ(view()->openDialog(), nullptr);
            ASSERT_NE(view()->sidePanel(), nullptr);
            EXPECT_EQ(view()->sidePanel()->adjustment().id, "a1");
            // 9 : 5
            EXPECT_NEAR(static_cast<double>(view()->sidePanel()->width()) / width, 5.0 / 14, 0.03);
            clickRow(1);
            ASSERT_NE(view()->sidePanel(), nullptr);
            EXPECT_EQ(view()->sidePanel()->adjustment().id, "a2");
            cubit()->resetFilters();
            TestEnv::flushEvents();
            EXPECT_NE(view()->sidePanel(), nullptr);
            view()->sidePanel()->shell()->closeButton()->click();
            TestEnv::flushEvents();
            EXPECT_FALSE(cubit()->state().selectedAdjustment);
            EXPECT_EQ(view()->sidePanel(), nullptr);
        }
    }
}

TEST_F(HistoryPageTest, DetailsShowFourLinesUntilExpandedAndDraftsOfferContinueEditing) {
    std::vector<Line> six;
    for (int i = 0; i < 6; ++i) six.push_back({i % 2 ? "p1" : "p2", i % 2 ? 5.0 : -3.0, 10});
    insertAdjustment("six", storedNowPlus(-60), "inventoryCount", "draft", "Admin", 7, six);
    auto home = std::make_shared<HomeCubit>();
    home->navigate(HomeDestination::adjustmentHistory);
    openPage(QSize(1400, 800), home);
    clickRow(0);
    ASSERT_NE(view()->sidePanel(), nullptr);
    auto* products = view()->sidePanel()->findChild<AdjustmentProductsTable*>();
    ASSERT_NE(products, nullptr);
    EXPECT_EQ(products->shownRowCount(), 4);
    EXPECT_EQ(products->toggleText(), "View 2 more products");
    products->toggleBar()->click();
    EXPECT_EQ(products->shownRowCount(), 6);
    EXPECT_EQ(products->toggleText(), "View less");

    QStringList labels;
    for (auto* button : view()->sidePanel()->shell()->footer()->findChildren<AppButton*>()) labels << button->label();
    EXPECT_EQ(labels, (QStringList{"Print", "Export PDF", "Continue editing"}));
    // the shell goes to the editor, carrying the draft
    view()->sidePanel()->shell()->footer()->findChildren<AppButton*>().last()->click();
    EXPECT_EQ(home->state().index, HomeDestination::stockAdjustment);
    EXPECT_EQ(home->state().action, PageAction::continueAdjustment);
    EXPECT_EQ(home->state().adjustmentId, "six");
}

TEST(HistoryDetailsContent, ActionsAndFiguresFollowTheAdjustment) {
    AdjustmentModel a;
    a.id = QStringLiteral("x");
    a.products = {{"A", "a", 5, 1}, {"B", "b", -3, 9}};
    for (AdjustmentStatus status : allAdjustmentStatuses) {
        a.status = status;
        const auto actions = AdjustmentDetailsContent::footerActions(a, {}, {}, {});
        EXPECT_EQ(actions.size(), status == AdjustmentStatus::draft ? 3 : 2) << label(status).toStdString();
        qDeleteAll(actions);
    }
    AdjustmentSummaryCard card(a.summary());
    EXPECT_EQ(card.values(), (QStringList{"2 SKUs, 8 units", "+5 units", "3 units", "E£ 0.00"}));
    EXPECT_EQ(card.rows()[3]->valueLabel()->effectiveColor(), AppTheme::colors().onBackground);

    AdjustmentProductRow row(ProductAdjustmentModel{"C", "c", -2, 0});
    EXPECT_EQ(row.quantityLabel()->text(), "-2");
    EXPECT_EQ(row.quantityLabel()->effectiveColor(), AppTheme::colors().error);
    EXPECT_EQ(row.newStockLabel()->text(), "-2");
    EXPECT_EQ(row.stockStatusLabel()->text(), "OUT OF STOCK");

    AdjustmentProductsTable empty({}, 4);
    EXPECT_EQ(empty.caption()->text(), "Adjusted products (0)");
    EXPECT_EQ(empty.shownRowCount(), 0);
    EXPECT_EQ(empty.toggleBar(), nullptr);
}

TEST_F(HistoryPageTest, FiltersListCreatorsOnceAndResetClearsTheBar) {
    insertAdjustment("a1", storedNowPlus(-60), "damaged", "completed", "admin");
    insertAdjustment("a2", storedNowPlus(-120), "damaged", "completed", "Zed");
    insertAdjustment("a3", storedNowPlus(-180), "damaged", "completed", "Admin");
    insertAdjustment("a4", storedNowPlus(-40 * 24 * 3600), "damaged", "completed", "Zed");
    openPage();
    FiltersSection* filters = view()->filters();
    EXPECT_EQ(filters->creatorDropdown()->entryTexts(), (QStringList{"Created by: everyone", "Admin", "Zed", "admin"}));
    EXPECT_EQ(filters->reasonDropdown()->entryTexts().size(), 10);
    EXPECT_EQ(filters->statusDropdown()->entryTexts(),
              (QStringList{"All statuses", "Completed", "Draft", "Cancelled"}));

    filters->creatorDropdown()->choose(3);
    EXPECT_EQ(cubit()->state().selectedEmployee, "admin");
    EXPECT_EQ(view()->tableSection()->table()->rowsView()->rowCount(), 1u);
    filters->searchField()->setText(QStringLiteral("a"));
    filters->dateRangeDropdown()->choose(3);
    EXPECT_EQ(cubit()->state().selectedDateRange, DateRangeFilter::allTime);
    filters->reasonDropdown()->choose(1);
    EXPECT_EQ(cubit()->state().selectedReason, AdjustmentReason::damaged);
    filters->reasonDropdown()->choose(0);
    EXPECT_FALSE(cubit()->state().selectedReason);

    filters->resetButton()->click();
    TestEnv::flushEvents();
    EXPECT_EQ(filters->searchField()->text(), "");
    EXPECT_EQ(filters->dateRangeDropdown()->currentText(), "Last 30 Days");
    EXPECT_EQ(filters->creatorDropdown()->currentIndex(), 0);
    EXPECT_EQ(view()->tableSection()->table()->rowsView()->rowCount(), 3u);
}

// A reason stored by no value name (another program's, an older build's) shows as its
// text in the table and the details, beside the adjustments whose reason is known.
TEST_F(HistoryPageTest, AStoredReasonTheProgramDoesNotKnowShowsAsItsText) {
    insertAdjustment("a1", storedNowPlus(-60), "Found in storage", "completed", "Admin", 4, {{"p1", 2}});
    insertAdjustment("a2", storedNowPlus(-120), "damaged", "completed", "Admin", -2, {{"p2", -1}});
    openPage(QSize(1600, 900));
    ASSERT_EQ(view()->shown(), Shown::content);
    ASSERT_EQ(view()->tableSection()->table()->rowsView()->rowCount(), 2u);
    EXPECT_EQ(rowWidget(0)->cellTexts()[2], "Found in storage");
    EXPECT_EQ(rowWidget(1)->cellTexts()[2], "Damaged");
    clickRow(0);
    ASSERT_NE(view()->sidePanel(), nullptr);
    QStringList shown;
    for (auto* label : view()->sidePanel()->findChildren<AppLabel*>()) shown << label->text();
    EXPECT_TRUE(shown.contains(QStringLiteral("Found in storage"))) << shown.join(" | ").toStdString();
}

// The stored status edited by hand outside the program: the page shows the error, and
// retry shows the spinner until the next result.
TEST_F(HistoryPageTest, BadStoredStatusShowsTheErrorAndRetryRecovers) {
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty()) GTEST_SKIP() << "no sqlite3 shell";
    insertAdjustment("a1", storedNowPlus(-60), "inventoryCount");
    openPage();
    ASSERT_EQ(view()->shown(), Shown::content);
    ASSERT_EQ(
        QProcess::execute(shell, {db.path(), QStringLiteral("UPDATE stock_adjustments SET status = 'Completed'")}), 0);

    // The worker is held while each click is checked, so no answer can come before.
    const auto clickWhileHeld = [this](QAbstractButton* button) {
        QSemaphore gate;
        QFuture<void> busy = db.service().run([&gate](SQLite::Database&) { gate.acquire(); });
        button->click();
        EXPECT_EQ(view()->shown(), Shown::loading);
        gate.release();
        TestEnv::wait(busy);
        waitForResult();
    };
    clickWhileHeld(view()->header()->refreshButton());
    ASSERT_EQ(view()->shown(), Shown::error);
    EXPECT_TRUE(view()->errorState()->messageLabel()->text().contains(QStringLiteral("Completed")));

    db.exec("UPDATE stock_adjustments SET status = 'completed'");
    clickWhileHeld(view()->errorState()->retryButton());
    EXPECT_EQ(view()->shown(), Shown::content);
    EXPECT_EQ(view()->tableSection()->table()->rowsView()->rowCount(), 1u);
}

TEST_F(HistoryPageTest, ExportAsksThePasswordWhileLockedAndWritesOneRowPerLine) {
    insertAdjustment("adj-1", storedNowPlus(-60), "damaged", "completed", "Admin", -30, {{"p1", -3, 10}, {"p2", 2, 4}});
    insertAdjustment("adj-old", storedNowPlus(-90LL * 24 * 3600), "theft", "completed", "Admin", -5, {{"p1", -1, 10}});
    openPage();
    QTemporaryDir out;
    int asked = 0;
    ReportExportService::setLocationChooser([&](const QString& name, const QString&) {
        ++asked;
        return std::optional<QString>(out.filePath(name));
    });
    struct Case {
        const char* label;
        QString password;
        bool written;
    };
    const Case cases[] = {
        {"cancelled", QString(), false},
        {"wrong password", QStringLiteral("not-it"), false},
        {"right password", QString::fromLatin1(kAdminPassword), true},
    };
    for (const Case& c : cases) {
        auto exporting = view()->header()->exportHistory(Documents::TableFormat::csv);
        ASSERT_TRUE(answerAdminPassword(c.password)) << c.label;
        if (c.written)
            TestEnv::waitUntil([&] { return asked > 0 && !QDir(out.path()).entryList(QDir::Files).isEmpty(); });
        TestEnv::flushEvents();
        EXPECT_EQ(asked, c.written ? 1 : 0) << c.label;
    }
    const QStringList files = QDir(out.path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files.first().startsWith("stock_adjustments_")) << files.first().toStdString();
    QFile file(out.filePath(files.first()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList rows = QString::fromUtf8(file.readAll()).split("\r\n");
    // The header and the two lines of the adjustment the last 30 days keep.
    ASSERT_EQ(rows.size(), 3) << rows.join('|').toStdString();
    EXPECT_TRUE(rows[1].startsWith("adj-1,")) << rows[1].toStdString();
    EXPECT_TRUE(rows[1].contains(",damaged,completed,")) << rows[1].toStdString();
    EXPECT_TRUE(rows[1].endsWith(",-3,-30.00")) << rows[1].toStdString();
    EXPECT_TRUE(rows[2].endsWith(",+2,")) << rows[2].toStdString();

    // The workbook: the time a date cell, the reason and status as words. Unlocked by the
    // right password above, it is written without asking.
    auto workbook = view()->header()->exportHistory(Documents::TableFormat::excel);
    QString xlsx;
    TestEnv::waitUntil([&] {
        for (const QString& name : QDir(out.path()).entryList(QDir::Files))
            if (name.endsWith(".xlsx")) xlsx = out.filePath(name);
        return !xlsx.isEmpty();
    });
    ASSERT_FALSE(xlsx.isEmpty());
    const XlsxSheet sheet = readXlsxSheet(xlsx);
    EXPECT_EQ(sheet.text("A2"), "adj-1");
    EXPECT_TRUE(sheet.isDate("B2"));
    EXPECT_EQ(sheet.text("C2"), trKey("documents.values.damaged"));
    EXPECT_EQ(sheet.text("D2"), trKey("documents.values.completed"));
    ReportExportService::setLocationChooser({});
}

TEST_F(HistoryPageTest, DetailsPdfHoldsTheAdjustment) {
    insertAdjustment("adj-pdf", storedNowPlus(-60), "expired", "completed", "Admin", -12, {{"p1", -4, 10}});
    openPage(QSize(1400, 800));
    clickRow(0);
    ASSERT_NE(view()->sidePanel(), nullptr);
    QTemporaryDir out;
    QString suggested;
    ReportExportService::setLocationChooser([&](const QString& name, const QString&) {
        suggested = name;
        return std::optional<QString>(out.filePath(name));
    });
    AppButton* pdf = nullptr;
    for (auto* button : view()->sidePanel()->shell()->footer()->findChildren<AppButton*>()) {
        if (button->label() == "Export PDF") pdf = button;
    }
    ASSERT_NE(pdf, nullptr);
    pdf->click();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !suggested.isEmpty() && QFile::exists(out.filePath(suggested)); }));
    EXPECT_TRUE(suggested.startsWith("stock_adjustment_adj-pdf_")) << suggested.toStdString();
    QProcess text;
    text.start("pdftotext", {"-layout", out.filePath(suggested), "-"});
    text.waitForFinished(60000);
    const QString page = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(page.contains("Stock adjustment"));
    EXPECT_TRUE(page.contains("adj-pdf"));
    EXPECT_TRUE(page.contains("Expired"));
    EXPECT_TRUE(page.contains("-4"));
    ReportExportService::setLocationChooser({});
}

TEST_F(HistoryPageTest, HeaderCreateOpensTheEditorAndLeavingClosesTheHolder) {
    auto home = std::make_shared<HomeCubit>();
    home->navigate(HomeDestination::adjustmentHistory);
    openPage(QSize(1280, 760), home);
    EXPECT_EQ(view()->header()->pageHeader()->titleLabel()->text(), "Adjustment history");
    view()->header()->createButton()->click();
    EXPECT_EQ(home->state().index, HomeDestination::stockAdjustment);

    auto holder = cubit();
    window.reset();
    EXPECT_TRUE(holder->isClosed());
}

}  // namespace
