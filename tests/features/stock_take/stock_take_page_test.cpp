#include "stock_take_page_fixture.h"

#include "core/admin_auth/admin_protected_value.h"
#include "core/dialogs/app_confirm_dialog.h"
#include "core/documents/report_export_service.h"
#include "core/localization/localization.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/screen_scale.h"
#include "features/stock_take/presentation/cubit/stock_take_cubit.h"
#include "features/stock_take/presentation/screens/stock_take_screen.h"
#include "support/screenshots.h"
#include "support/test_env.h"
#include "support/tool_output.h"
#include "support/xlsx_cells.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <optional>

using namespace stock_take;

namespace {

bool anyContains(const QStringList& texts, const QStringList& needles) {
    for (const QString& text : texts)
        for (const QString& needle : needles)
            if (text.contains(needle)) return true;
    return false;
}

// The stocks of cola and tea as any text could show them.
const QStringList kExpectedFigures{"7331", "7,331", "٧٣٣١", "٧٬٣٣١", "4219", "4,219", "٤٢١٩", "٤٬٢١٩"};

void confirmThePosting() {
    ASSERT_TRUE(TestEnv::waitFor([] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<AppConfirmDialog*>(top) && top->isVisible()) return true;
        return false;
    }));
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<AppConfirmDialog*>(top); dialog && dialog->isVisible()) {
            QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
            return;
        }
}

}  // namespace

using StockTakePage = StockTakePageFixture;

TEST_F(StockTakePage, ABlindCountNeverShowsAnExpectedQuantityWhileCountingOrInReview) {
    for (const bool blind : {true, false}) {
        SCOPED_TRACE(blind ? "blind" : "not blind");
        openPage();
        startCount(QStringLiteral("Category: Drinks"), blind);
        EXPECT_EQ(page->linesTable()->rowCount(), 2);
        scan(QStringLiteral("3*5449000000996"));
        scan(QStringLiteral("SKU-TEA"));
        typeCount(QStringLiteral("Cola 330 ml"), QStringLiteral("7329"));
        EXPECT_EQ(anyContains(visibleTexts(), kExpectedFigures), !blind) << visibleTexts().join(" | ").toStdString();

        QTest::mouseClick(page->reviewButton(), Qt::LeftButton);
        TestEnv::flushEvents();
        ASSERT_TRUE(page->varianceTable()->isVisibleTo(page));
        EXPECT_EQ(page->varianceTable()->rowCount(), 2);
        EXPECT_EQ(anyContains(visibleTexts(), kExpectedFigures), !blind) << visibleTexts().join(" | ").toStdString();
        window.reset();
        TestEnv::flushEvents();
    }
}

TEST_F(StockTakePage, ScansAddUpOthersAreRefusedAndPostingCorrectsTheCountedProductsOnce) {
    openPage();
    startCount(QStringLiteral("Category: Drinks"), true);
    scan(QStringLiteral("2*SKU-TEA"));
    scan(QStringLiteral("6221000450"));
    scan(QStringLiteral("SKU-CHIPS"));  // another category
    EXPECT_EQ(page->cubit()->state().messageKey, "stockTake.errors.notInCount");
    EXPECT_TRUE(
        TestEnv::waitFor([this] { return TestEnv::lastMessage(page) == trKey("stockTake.errors.notInCount"); }));
    scan(QStringLiteral("NO-SUCH-CODE"));
    EXPECT_EQ(page->cubit()->state().messageKey, "stockTake.errors.unknownCode");
    ASSERT_TRUE(page->cubit()->state().current);
    EXPECT_EQ(page->cubit()->state().current->line(QStringLiteral("tea"))->counted, 3.0);
    EXPECT_FALSE(page->cubit()->state().current->line(QStringLiteral("cola"))->counted.has_value());

    QTest::mouseClick(page->postButton(), Qt::LeftButton);
    confirmThePosting();
    ASSERT_TRUE(TestAdminLock::answer(true));
    ASSERT_TRUE(TestEnv::waitFor([this] { return page->cubit()->state().action == StockTakeAction::posted; }));
    EXPECT_EQ(stockOf("tea"), 3);
    EXPECT_EQ(stockOf("cola"), 7331);  // not counted: untouched
    EXPECT_EQ(stockOf("chips"), 8642);
    EXPECT_EQ(db.scalar("SELECT reason || ' ' || total_items FROM stock_adjustments"), "stockCount 1");
    EXPECT_FALSE(page->postButton()->isVisibleTo(page));

    TestEnv::wait(page->cubit()->post(false));
    EXPECT_EQ(page->cubit()->state().messageKey, "stockTake.errors.alreadyPosted");
    EXPECT_EQ(db.count("stock_adjustments"), 1);
    EXPECT_EQ(stockOf("tea"), 3);
}

// A count typed in Western, Arabic-Indic or Eastern Arabic-Indic digits (with the Arabic
// decimal point) is the same count; what is not a count of 0 or more is refused and leaves
// the line as it was.
TEST_F(StockTakePage, CountsTypedInAnyDigitsAndRefusesWhatIsNoCount) {
    struct Case {
        const char* typed;
        std::optional<double> counted;  // none: refused
        const char* messageKey;         // of the refusal
    };
    const Case cases[] = {
        {"12", 12, nullptr},
        {"١٢", 12, nullptr},    // ١٢
        {"۴۰", 40, nullptr},    // ۴۰
        {"٢٫٥", 2.5, nullptr},  // ٢٫٥
        {" ٠ ", 0, nullptr},    // ٠ among blanks
        {"-3", std::nullopt, "stockTake.errors.badQuantity"},
        {"١x", std::nullopt, "stockTake.errors.badQuantity"},
        {"inf", std::nullopt, "stockTake.errors.badQuantity"},
        {"1.2345", std::nullopt, nullptr},  // more decimals than a weight keeps
    };
    openPage();
    startCount(QStringLiteral("Category: Drinks"), false);
    QTableWidget* table = page->linesTable();
    int colaRow = -1;
    for (int row = 0; row < table->rowCount(); ++row)
        if (table->item(row, 0)->text() == QStringLiteral("Cola 330 ml")) colaRow = row;
    ASSERT_GE(colaRow, 0);
    const int last = table->columnCount() - 1;
    std::optional<double> before;
    for (const Case& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        SCOPED_TRACE(typed.toStdString());
        const int serial = page->cubit()->state().serial;
        const qsizetype messages = AppSnackBar::shown(page).size();
        table->setFocus();
        table->setCurrentCell(colaRow, last);
        QTest::keyClick(table, Qt::Key_F2);
        auto* editor = table->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        editor->insert(typed);  // as an input method or the Arabic layout delivers it
        QTest::keyClick(editor, Qt::Key_Return);
        if (c.counted) {
            ASSERT_TRUE(TestEnv::waitFor([&] { return page->cubit()->state().serial != serial; }));
            EXPECT_EQ(page->cubit()->state().current->line(QStringLiteral("cola"))->counted, c.counted);
            before = c.counted;
        } else {
            ASSERT_TRUE(TestEnv::waitFor([&] { return AppSnackBar::shown(page).size() > messages; }));
            if (c.messageKey) {
                EXPECT_EQ(TestEnv::lastMessage(page), trKey(c.messageKey));
            }
            EXPECT_EQ(page->cubit()->state().current->line(QStringLiteral("cola"))->counted, before);
            // Gone at once, so the next refusal shows without waiting behind it.
            AppSnackBar::withdraw(page, TestEnv::lastMessage(page));
        }
        TestEnv::flushEvents();
    }
}

namespace {

class StockTakeDocumentsTest : public StockTakePageFixture {
protected:
    void SetUp() override {
        ReportExportService::setLocationChooser([this](const QString& name, const QString&) {
            suggested = name;
            return std::optional<QString>(out.filePath(name));
        });
    }
    void TearDown() override {
        ReportExportService::setLocationChooser({});
        Localization::instance().setLocale(QStringLiteral("en"));
    }
    QString deliver(bool varianceReport, int choice) {
        suggested.clear();
        auto task = varianceReport ? page->deliverVarianceReport(choice) : page->deliverCountSheet(choice);
        if (varianceReport && !AdminProtection::revealed()) TestAdminLock::answer(true);
        EXPECT_TRUE(TestEnv::wait(std::move(task)));
        return out.filePath(suggested);
    }

    QTemporaryDir out;
    QString suggested;
};

}  // namespace

TEST_F(StockTakeDocumentsTest, TheCountSheetAndTheVarianceReportReadBackInBothLanguages) {
    for (const QString& locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
        SCOPED_TRACE(locale.toStdString());
        Localization::instance().setLocale(locale);
        openPage();
        startCount(trKey("stockTake.scopes.all"), false);
        typeCount(QStringLiteral("Cola 330 ml"), QStringLiteral("7330"));

        const QString sheetPdf = runTool("pdftotext", {deliver(false, 1), "-"});
        EXPECT_TRUE(sheetPdf.contains(trKey("stockTake.countSheet"))) << sheetPdf.toStdString();
        for (const char* text : {"Chips", "Cola 330 ml", "Green tea", "SKU-TEA", "7331", "4219", "8642"})
            EXPECT_TRUE(sheetPdf.contains(QString::fromUtf8(text))) << text;
        EXPECT_TRUE(sheetPdf.contains(trKey("stockTake.countedBy")));

        const XlsxSheet sheet = readXlsxSheet(deliver(false, 2));
        EXPECT_EQ(sheet.rightToLeft, locale == QLatin1String("ar"));
        EXPECT_EQ(sheet.text("A1"), trKey("stockTake.columns.product"));
        EXPECT_EQ(sheet.text("E1"), trKey("stockTake.columns.expected"));
        const std::pair<const char*, double> rows[] = {{"Chips", 8642}, {"Cola 330 ml", 7331}, {"Green tea", 4219}};
        for (int i = 0; i < 3; ++i) {
            const QString row = QString::number(i + 2);
            EXPECT_EQ(sheet.text("A" + row), QString::fromUtf8(rows[i].first));
            EXPECT_TRUE(sheet.at("E" + row).number) << row.toStdString();
            EXPECT_EQ(sheet.at("E" + row).value, rows[i].second);
            EXPECT_EQ(sheet.text("F" + row), QString());
        }

        const QString reportPdf = runTool("pdftotext", {deliver(true, 1), "-"});
        EXPECT_TRUE(reportPdf.contains(trKey("stockTake.varianceReport"))) << reportPdf.toStdString();
        EXPECT_TRUE(reportPdf.contains(trKey("stockTake.uncountedTitle"))) << reportPdf.toStdString();
        for (const char* text : {"Cola 330 ml", "7330", "-2.50", "Green tea"})
            EXPECT_TRUE(reportPdf.contains(QString::fromUtf8(text))) << text;

        const QString workbook = deliver(true, 2);
        const XlsxSheet variances = readXlsxSheet(workbook, 1);
        EXPECT_EQ(variances.text("A2"), QStringLiteral("Cola 330 ml"));
        const std::pair<const char*, double> cells[] = {
            {"C2", 7331}, {"D2", 7330}, {"E2", -1}, {"F2", 2.5}, {"G2", -2.5}};
        for (const auto& [ref, value] : cells) {
            EXPECT_TRUE(variances.at(QString::fromLatin1(ref)).number) << ref;
            EXPECT_EQ(variances.at(QString::fromLatin1(ref)).value, value) << ref;
        }
        EXPECT_EQ(variances.text("A3"), QString());
        const XlsxSheet left = readXlsxSheet(workbook, 2);
        EXPECT_EQ(left.text("A2"), QStringLiteral("Chips"));
        EXPECT_EQ(left.text("A3"), QStringLiteral("Green tea"));
        EXPECT_EQ(left.at("C3").value, 4219);
        window.reset();
        TestEnv::flushEvents();
    }
}

TEST_F(StockTakePage, Screenshots) {
    const QString dir = Screenshots::directory();
    if (dir.isEmpty()) GTEST_SKIP() << "AMBREL_SCREENSHOT_DIR is not set";
    for (bool dark : {false, true}) {
        for (const QString& locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
            AppTheme::apply(dark, false);
            Localization::instance().setLocale(locale);
            const QSize size(1400, 800);
            ScreenScale::instance().setWindowSize(size);
            openPage(size);
            if (locale == QLatin1String("ar")) window->setLayoutDirection(Qt::RightToLeft);
            startCount(trKey("stockTake.scopes.all"), dark);
            scan(QStringLiteral("4*SKU-TEA"));
            typeCount(QStringLiteral("Cola 330 ml"), QStringLiteral("7329"));
            TestEnv::waitForAnimations();
            ASSERT_TRUE(Screenshots::save(window.get(), dir, "stock_take_counting", dark, locale, size));
            QTest::mouseClick(page->reviewButton(), Qt::LeftButton);
            TestEnv::waitForAnimations();
            ASSERT_TRUE(Screenshots::save(window.get(), dir, "stock_take_review", dark, locale, size));
            TestEnv::wait(page->cubit()->leave());
            TestEnv::waitForAnimations();
            ASSERT_TRUE(Screenshots::save(window.get(), dir, "stock_take_list", dark, locale, size));
            window.reset();
            TestEnv::flushEvents();
        }
    }
    Screenshots::restoreDefaults();
}
