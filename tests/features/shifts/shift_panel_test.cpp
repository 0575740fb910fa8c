#include "shift_fixture.h"

#include "core/documents/receipt_document.h"
#include "core/format/currency_formatter.h"
#include "core/format/date_time_format.h"
#include "core/localization/locale_texts.h"
#include "core/localization/localization.h"
#include "core/services/cashier/cashier.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_label.h"
#include "core/widgets/custom_text_field.h"
#include "core/widgets/screen_scale.h"
#include "features/shifts/presentation/dialogs/shift_dialogs.h"
#include "features/shifts/presentation/widgets/shift_summary_card.h"
#include "features/shifts/presentation/widgets/z_report_document.h"
#include "support/escpos_reading.h"
#include "support/print_listener.h"
#include "support/screenshots.h"
#include "support/test_admin_lock.h"
#include "support/tool_output.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

using namespace shifts;

namespace {

class ShiftPanelTest : public ShiftFixture {
protected:
    void SetUp() override {
        ShiftFixture::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(1280, 860);
        window->show();
    }
    void TearDown() override {
        dialog.reset();
        window.reset();
        Screenshots::restoreDefaults();
    }

    // The panel in its dialog over the window; `granted` answers the administrator's password.
    void openPanel(bool granted = true) {
        dialog = std::make_unique<ShiftPanelDialog>(
            book, [granted](QWidget*) -> QCoro::Task<bool> { co_return granted; }, window.get());
        dialog->open();
        ASSERT_TRUE(TestEnv::waitUntil([&] { return panel().cubit().state().status == ShiftStatus::ready; }));
    }
    ShiftPanel& panel() { return *dialog->panel(); }
    static void type(CustomTextField* field, const QString& text) {
        QLineEdit* edit = field->field()->lineEdit();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    static void click(AppButton* button) {
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << button->text().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QString figure(const char* key) {
        for (const auto& [label, value] : panel().shownFigures())
            if (label == trKey(key)) return value;
        return QStringLiteral("<none>");
    }
    bool settledAfter(int serial) {
        return TestEnv::waitUntil([&] {
            const ShiftState& s = panel().cubit().state();
            return s.serial > serial && s.status != ShiftStatus::working;
        });
    }
    void setBlind(bool blind) {
        EffectiveSettingsValues values = EffectiveSettings::current();
        values.blindCount = blind;
        EffectiveSettings::instance().set(values);
    }

    std::unique_ptr<QWidget> window;
    std::unique_ptr<ShiftPanelDialog> dialog;
    EffectiveSettingsValues settingsBefore = EffectiveSettings::current();
};

QString money(double amount) { return QChar(0x2068) + CurrencyFormatter::format(amount) + QChar(0x2069); }

}  // namespace

TEST_F(ShiftPanelTest, ACashierOpensPaysOutCountsBlindAndClosesWithAZReport) {
    setBlind(true);
    openPanel();
    ASSERT_TRUE(panel().openButton()->isVisible());
    type(panel().floatField(), QStringLiteral("100"));
    int serial = panel().cubit().state().serial;
    click(panel().openButton());
    ASSERT_TRUE(settledAfter(serial));
    ASSERT_TRUE(panel().cubit().state().open);

    sell(12.5, 2, SalePayment::cash(25, 30));
    sell(4, 1, SalePayment::card());
    type(panel().amountField(), QStringLiteral("7.25"));
    type(panel().reasonField(), QStringLiteral("Bread for the shop"));
    serial = panel().cubit().state().serial;
    click(panel().paidOutButton());
    ASSERT_TRUE(settledAfter(serial));
    // Blind: the expected cash and what it adds up from stay hidden, also once a count is
    // typed, until it is confirmed.
    for (const char* key : {"shifts.x.openingFloat", "shifts.x.cashSales", "shifts.x.paidOut"})
        EXPECT_EQ(figure(key), QStringLiteral("<none>")) << key;
    EXPECT_EQ(figure("shifts.x.methodSales"), QStringLiteral("<none>"));  // named by the method
    EXPECT_EQ(figure("shifts.x.expectedCash"), trKey("shifts.panel.hiddenUntilCounted"));
    EXPECT_FALSE(panel().closeButton()->isEnabled());
    type(panel().countedField(), QStringLiteral("117"));
    EXPECT_EQ(figure("shifts.x.expectedCash"), trKey("shifts.panel.hiddenUntilCounted"));
    EXPECT_TRUE(panel().differenceLabel()->text().isEmpty());
    EXPECT_FALSE(panel().closeButton()->isEnabled());
    click(panel().confirmCountButton());
    EXPECT_EQ(figure("shifts.x.openingFloat"), money(100));
    EXPECT_EQ(figure("shifts.x.cashSales"), money(25));
    EXPECT_EQ(figure("shifts.x.paidOut"), money(-7.25));
    EXPECT_EQ(figure("shifts.x.expectedCash"), money(117.75));
    EXPECT_EQ(panel().differenceLabel()->text(),
              trKey("shifts.panel.short", {{QStringLiteral("amount"), money(0.75)}}));
    EXPECT_TRUE(panel().countedField()->field()->lineEdit()->isReadOnly());

    type(panel().noteField(), QStringLiteral("A coin fell"));
    serial = panel().cubit().state().serial;
    click(panel().closeButton());
    ASSERT_TRUE(settledAfter(serial));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return dialog->reportDialog() && dialog->reportDialog()->isVisible(); }));
    const ZReport& report = dialog->reportDialog()->report();
    EXPECT_EQ(report.figures.expectedCash(), 11775);
    EXPECT_EQ(database.scalar("SELECT printf('%.2f|%.2f|', counted_cash, difference) || close_note FROM shifts"),
              "117.00|-0.75|A coin fell");
    EXPECT_FALSE(panel().cubit().state().open);
    EXPECT_TRUE(panel().openButton()->isVisible());
}

// Another window of this till got there first: the action is refused, and the panel says why
// in the person's language.
TEST_F(ShiftPanelTest, AnActionAnotherWindowOvertookSaysWhy) {
    openPanel();
    ASSERT_TRUE(panel().openButton()->isVisible());
    const Shift other = open(50);  // opened elsewhere while this panel offers to open one
    type(panel().floatField(), QStringLiteral("100"));
    int serial = panel().cubit().state().serial;
    click(panel().openButton());
    ASSERT_TRUE(settledAfter(serial));
    EXPECT_TRUE(TestEnv::waitUntil([&] { return TestEnv::lastMessage(&panel()) == trKey("shifts.error.alreadyOpen"); }))
        << TestEnv::lastMessage(&panel()).toStdString();
    EXPECT_EQ(current().shift.openingFloat, 50);

    dialog.reset();
    openPanel();
    ASSERT_TRUE(panel().paidOutButton()->isVisible());
    ASSERT_TRUE(close(other.id, 50).isSuccess());  // closed elsewhere while this panel offers to pay out
    type(panel().amountField(), QStringLiteral("5"));
    type(panel().reasonField(), QStringLiteral("Stamps"));
    serial = panel().cubit().state().serial;
    click(panel().paidOutButton());
    ASSERT_TRUE(settledAfter(serial));
    EXPECT_TRUE(TestEnv::waitUntil([&] { return TestEnv::lastMessage(&panel()) == trKey("shifts.error.noOpenShift"); }))
        << TestEnv::lastMessage(&panel()).toStdString();
    EXPECT_EQ(database.count("shift_cash_movements"), 0);
}

TEST_F(ShiftPanelTest, WithoutBlindCountTheDifferenceFollowsTheCountAndDenominationsFillIt) {
    setBlind(false);
    ASSERT_TRUE(TestEnv::wait(book->open(50, Cashier::current())).isSuccess());
    openPanel();
    EXPECT_EQ(figure("shifts.x.expectedCash"), money(50));
    EXPECT_FALSE(panel().confirmCountButton()->isVisible());
    click(panel().denominationsButton());
    const std::vector<double> values = ShiftPanel::denominations(2);
    const auto pieces = [&](double value) {
        const auto at = std::find(values.begin(), values.end(), value);
        return panel().denominationCounts()[std::size_t(at - values.begin())];
    };
    pieces(20)->setValue(2);
    pieces(5)->setValue(1);
    pieces(0.5)->setValue(3);
    EXPECT_EQ(panel().countedField()->text(), QStringLiteral("46.50"));
    EXPECT_EQ(panel().differenceLabel()->text(), trKey("shifts.panel.short", {{QStringLiteral("amount"), money(3.5)}}));
    pieces(0.5)->setValue(10);
    EXPECT_EQ(panel().differenceLabel()->text(), trKey("shifts.panel.balanced"));
    const int serial = panel().cubit().state().serial;
    click(panel().closeButton());
    ASSERT_TRUE(settledAfter(serial));
    EXPECT_EQ(database.scalar("SELECT denominations FROM shifts"), "[[20,2],[5,1],[0.5,10]]");
}

namespace {

// Every text the widgets under root show: labels, buttons, fields and their hints, tips.
QStringList shownTexts(const QWidget* root) {
    TestEnv::flushEvents();  // rows replaced by a render are gone
    QStringList texts;
    for (const QWidget* widget : root->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(root)) continue;
        texts << widget->toolTip() << widget->accessibleName();
        if (const auto* label = qobject_cast<const AppLabel*>(widget)) texts << label->text();
        if (const auto* label = qobject_cast<const QLabel*>(widget)) texts << label->text();
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) texts << button->text();
        if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) texts << edit->text() << edit->placeholderText();
    }
    texts.removeAll(QString());
    return texts;
}

QStringList holding(const QStringList& texts, const QStringList& needles) {
    QStringList found;
    for (const QString& text : texts)
        for (const QString& needle : needles)
            if (text.contains(needle)) found << text;
    return found;
}

}  // namespace

// A blind close: float 150, cash sales 25 + 6, the 6 given back in cash, paid in 4.40, paid
// out 7.25, so 172.15 expected. None of those figures shows anywhere in the close window
// until the count is confirmed; then all of them do, with the difference.
TEST_F(ShiftPanelTest, ABlindCloseShowsNoFigureTheExpectedCashAddsUpFromUntilTheCountIsConfirmed) {
    open(150);
    sell(12.5, 2, SalePayment::cash(25, 30));
    refundWhole(sell(6, 1, SalePayment::cash(6)));
    sell(30, 1, SalePayment::card());
    move(MovementKind::paidIn, 4.40, "Change");
    move(MovementKind::paidOut, 7.25, "Bread");
    const QStringList figures{QStringLiteral("150.00"), QStringLiteral("31.00"), QStringLiteral("6.00"),
                              QStringLiteral("4.40"),   QStringLiteral("7.25"),  QStringLiteral("172.15")};

    setBlind(true);
    openPanel();
    const QStringList blindTexts = shownTexts(dialog.get());
    EXPECT_TRUE(blindTexts.contains(trKey("shifts.panel.hiddenUntilCounted"))) << blindTexts.join(" | ").toStdString();
    EXPECT_TRUE(holding(blindTexts, figures).isEmpty()) << holding(blindTexts, figures).join(" | ").toStdString();
    type(panel().countedField(), QStringLiteral("172.10"));
    click(panel().denominationsButton());
    EXPECT_TRUE(holding(shownTexts(dialog.get()), figures).isEmpty())
        << holding(shownTexts(dialog.get()), figures).join(" | ").toStdString();

    click(panel().confirmCountButton());
    const QStringList counted = shownTexts(dialog.get());
    for (const QString& figure : figures) EXPECT_FALSE(holding(counted, {figure}).isEmpty()) << figure.toStdString();
    EXPECT_EQ(figure("shifts.x.expectedCash"), money(172.15));
    EXPECT_EQ(figure("shifts.x.cashRefunds"), money(-6));
    EXPECT_EQ(figure("shifts.x.paidIn"), money(4.40));
    EXPECT_EQ(panel().differenceLabel()->text(),
              trKey("shifts.panel.short", {{QStringLiteral("amount"), money(0.05)}}));
}

// The drawer counted note by note: what was typed stays until a note or coin is entered; the
// notes' total then takes its place, and closing the notes unfilled leaves the typed amount.
TEST_F(ShiftPanelTest, CountingByDenominationKeepsATypedAmountUntilNotesAreEntered) {
    setBlind(false);
    open(50);
    openPanel();
    const std::vector<double> values = ShiftPanel::denominations(2);
    const auto pieces = [&](double value) {
        const auto at = std::find(values.begin(), values.end(), value);
        return panel().denominationCounts()[std::size_t(at - values.begin())];
    };
    struct Case {
        const char* name;
        const char* typed;
        std::vector<std::pair<double, int>> entered;  // in order; a 0 takes a count back
        bool closeNotes;
        const char* counted;
    };
    const Case cases[] = {
        {"typed, opened and closed unchanged", "120", {}, true, "120"},
        {"typed, opened and left open", "87.5", {}, false, "87.5"},
        {"typed, then notes entered", "120", {{50, 2}, {10, 1}, {0.25, 2}}, false, "110.50"},
        {"typed, notes entered then closed", "120", {{20, 3}}, true, "60.00"},
        {"typed, a note entered and taken back", "120", {{100, 1}, {100, 0}}, true, "120"},
        {"nothing typed, opened and closed", "", {}, true, ""},
        {"nothing typed, notes entered", "", {{5, 3}, {0.05, 1}}, false, "15.05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        type(panel().countedField(), QString::fromUtf8(c.typed));
        click(panel().denominationsButton());
        EXPECT_EQ(panel().countedField()->text(), QString::fromUtf8(c.typed));
        for (const auto& [value, count] : c.entered) pieces(value)->setValue(count);
        if (c.closeNotes) click(panel().denominationsButton());
        EXPECT_EQ(panel().countedField()->text(), QString::fromUtf8(c.counted));
        // The next case starts from an empty drawer count.
        if (!c.closeNotes) click(panel().denominationsButton());
        for (QSpinBox* box : panel().denominationCounts()) box->setValue(0);
    }
}

// The difference says which way in words and gives the gap's size, formatted as all money
// is: 100 expected, counted 0.09 under, 0.09 over, or exactly.
TEST_F(ShiftPanelTest, TheDifferenceReadsShortOrOverByTheGapInEitherLanguage) {
    setBlind(false);
    EffectiveSettingsValues values = EffectiveSettings::current();
    values.currencySymbol = QString::fromUtf8("ر.س.");
    values.decimalPlaces = 2;
    EffectiveSettings::instance().set(values);
    const auto restore = qScopeGuard([this] {
        EffectiveSettings::instance().set(settingsBefore);
        Localization::instance().setLocale(QStringLiteral("en"));
    });
    open(100);
    const QString fsi(QChar(0x2068)), pdi(QChar(0x2069)), lrm(QChar(0x200E));
    struct Case {
        const char* locale;
        const char* counted;
        QString shown;
    };
    const Case cases[] = {
        {"en", "99.91",
         QString::fromUtf8("The drawer is short by ") + fsi + QString::fromUtf8("ر.س.") + lrm +
             QStringLiteral(" 0.09") + pdi},
        {"en", "100.09",
         QString::fromUtf8("The drawer is over by ") + fsi + QString::fromUtf8("ر.س.") + lrm + QStringLiteral(" 0.09") +
             pdi},
        {"en", "100", QStringLiteral("The drawer matches the expected cash.")},
        {"ar", "99.91", QString::fromUtf8("في الدرج عجز قدره ") + fsi + QString::fromUtf8("0.09 ر.س.") + pdi},
        {"ar", "100.09", QString::fromUtf8("في الدرج زيادة قدرها ") + fsi + QString::fromUtf8("0.09 ر.س.") + pdi},
        {"ar", "100", QString::fromUtf8("الدرج يطابق النقد المتوقع.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.counted);
        Localization::instance().setLocale(QString::fromLatin1(c.locale));
        openPanel();
        type(panel().countedField(), QString::fromLatin1(c.counted));
        EXPECT_EQ(panel().differenceLabel()->text(), c.shown);
        EXPECT_FALSE(panel().differenceLabel()->text().contains(QLatin1Char('-')));
        dialog.reset();
    }
}

TEST_F(ShiftPanelTest, AShiftLeftOpenByAnotherClosesOnlyWithTheAdministratorsPassword) {
    TestEnv::wait(database.service().run([](SQLite::Database& db) {
        ShiftLedger::open(db, 20, QStringLiteral("Somebody else"), QDateTime::currentDateTime().addDays(-1));
    }));
    openPanel(false);
    type(panel().countedField(), QStringLiteral("20"));
    EXPECT_FALSE(panel().closeButton()->isEnabled());
    click(panel().adminCloseButton());  // the password is refused
    TestEnv::flushEvents();
    EXPECT_EQ(database.scalar("SELECT closed_at IS NULL FROM shifts"), "1");

    dialog.reset();
    openPanel(true);
    const int serial = panel().cubit().state().serial;
    click(panel().adminCloseButton());
    ASSERT_TRUE(settledAfter(serial));
    EXPECT_EQ(database.scalar("SELECT closed_by_admin FROM shifts"), "1");
    ASSERT_TRUE(TestEnv::waitUntil([&] { return dialog->reportDialog() != nullptr; }));
    const ReceiptData document = zReportDocument(dialog->reportDialog()->report());
    EXPECT_TRUE(std::any_of(document.reportLines.begin(), document.reportLines.end(), [](const auto& line) {
        return line.kind == ReceiptData::ReportLine::Kind::stamp && line.label == trKey("shifts.z.closedByAdmin");
    }));
}

// Issued in one language and money format, the report reprints the same on every paper,
// whatever the settings and the language became since.
TEST_F(ShiftPanelTest, AZReportReprintsItsPdfTextIdenticallyOnEveryPaper) {
    for (const QString& locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
        SCOPED_TRACE(locale.toStdString());
        Localization::instance().setLocale(locale);
        const Shift shift = open(80);
        sell(9.99, 3, SalePayment::split(10, 19.97));
        move(MovementKind::paidIn, 5, "Change");
        const auto closed = close(shift.id, 115, "Counted twice");
        ASSERT_TRUE(closed.isSuccess());

        // A month later: another language, another currency.
        Localization::instance().setLocale(locale == QLatin1String("en") ? QStringLiteral("ar") : QStringLiteral("en"));
        EffectiveSettingsValues values = EffectiveSettings::current();
        values.currencySymbol = QStringLiteral("SAR");
        EffectiveSettings::instance().set(values);
        const auto reprinted = TestEnv::wait(book->zReport(shift.id));
        ASSERT_TRUE(reprinted.isSuccess() && reprinted.data());

        QTemporaryDir dir;
        for (ReceiptPaper paper : {ReceiptPaper::roll58, ReceiptPaper::roll80, ReceiptPaper::a4}) {
            const QString first = dir.filePath(QStringLiteral("first-%1.pdf").arg(int(paper)));
            const QString again = dir.filePath(QStringLiteral("again-%1.pdf").arg(int(paper)));
            const bool rtl = locale == QLatin1String("ar");
            ReceiptDocument::writePdf(zReportDocument(closed.data()), paper, first, rtl);
            ReceiptDocument::writePdf(zReportDocument(*reprinted.data()), paper, again, rtl);
            const QString text = runTool(QStringLiteral("pdftotext"), {first, QStringLiteral("-")});
            EXPECT_EQ(runTool(QStringLiteral("pdftotext"), {again, QStringLiteral("-")}), text);
            EXPECT_TRUE(text.contains(closed.data().numberText)) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("Counted twice"))) << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("SAR"))) << text.toStdString();
        }
        EffectiveSettings::instance().set(settingsBefore);
    }
    Localization::instance().setLocale(QStringLiteral("en"));
}

// With an ESC/POS printer set, the Z report's Print sends it there as its drawn lines,
// without a dialog and without opening the drawer.
TEST_F(ShiftPanelTest, AZReportPrintsOnTheReceiptPrinterAsItsDrawnLines) {
    const Shift shift = open(50);
    sell(12.5, 2, SalePayment::cash(25));
    const auto closed = close(shift.id, 75, "");
    ASSERT_TRUE(closed.isSuccess());
    PrintListener printer;
    EffectiveSettingsValues values = EffectiveSettings::current();
    values.receiptPrinter = QStringLiteral("network");
    values.printerHost = QStringLiteral("127.0.0.1");
    values.printerPort = printer.port();
    values.printerWidthDots = 384;
    values.cashDrawer = true;
    EffectiveSettings::instance().set(values);
    const auto restore = qScopeGuard([this] { EffectiveSettings::instance().set(settingsBefore); });

    ZReportDialog report(closed.data(), window.get());
    report.open();
    click(report.printButton());
    ASSERT_TRUE(printer.waitForJobs(1, std::chrono::seconds(30)));
    const EscPosReading reading = readEscPos(printer.jobs()[0].bytes);
    EXPECT_EQ(reading.commands, QStringList({"initialise", "raster", "feed", "cut"}));
    EXPECT_EQ(differingDots(reading.picture, ReceiptDocument::renderRaster(zReportDocument(closed.data()), 384, false)),
              0);
}

// The panel lists this till's past reports, the latest first, with their totals; one chosen
// shows as issued and prints the same bytes on the receipt printer, and the same PDF text,
// as when it was first printed.
TEST_F(ShiftPanelTest, APastZReportChosenFromThePanelReprintsAsFirstPrinted) {
    PrintListener printer;
    EffectiveSettingsValues values = EffectiveSettings::current();
    values.receiptPrinter = QStringLiteral("network");
    values.printerHost = QStringLiteral("127.0.0.1");
    values.printerPort = printer.port();
    values.printerWidthDots = 384;
    EffectiveSettings::instance().set(values);
    const auto restore = qScopeGuard([this] { EffectiveSettings::instance().set(settingsBefore); });

    std::vector<ZReport> issued;
    for (int day = 0; day < 2; ++day) {
        const Shift shift = open(50);
        sell(12.5, 2 + day, SalePayment::cash(12.5 * (2 + day)));
        sell(4, 1, SalePayment::card());
        const auto closed = close(shift.id, 50 + 12.5 * (2 + day), "");
        ASSERT_TRUE(closed.isSuccess());
        issued.push_back(closed.data());
        // Printed as the close shows it.
        ZReportDialog first(closed.data(), window.get());
        first.open();
        click(first.printButton());
        ASSERT_TRUE(printer.waitForJobs(day + 1, std::chrono::seconds(30)));
    }

    openPanel();
    ASSERT_EQ(panel().pastReportButtons().size(), 2u);
    EXPECT_FALSE(panel().pastReportButtons()[0]->isVisible()) << "listed on demand";
    click(panel().pastReportsButton());
    const std::vector<QStringList> rows = panel().shownPastReports();
    ASSERT_EQ(rows.size(), 2u);
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const ZReport& report = issued[issued.size() - 1 - row];  // the latest first
        SCOPED_TRACE(report.numberText.toStdString());
        ASSERT_EQ(rows[row].size(), 3);
        EXPECT_EQ(rows[row][0], QChar(0x2068) + report.numberText + QChar(0x2069));
        EXPECT_TRUE(rows[row][1].contains(DateTimeFormat::dateTime(report.issuedAt))) << rows[row][1].toStdString();
        // 12.50 a unit in cash and 4 by card, no VAT.
        const double sold = 12.5 * double(2 + issued.size() - 1 - row) + 4;
        EXPECT_EQ(rows[row][2], trPlural("shifts.panel.pastTotals", 2,
                                         {{QStringLiteral("amount"), money(sold)}, {QStringLiteral("vat"), money(0)}}));
    }

    click(panel().pastReportButtons()[1]);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return dialog->reportDialog() && dialog->reportDialog()->isVisible(); }));
    const ZReport& chosen = dialog->reportDialog()->report();
    EXPECT_EQ(chosen.numberText, issued[0].numberText);
    EXPECT_EQ(chosen.document, issued[0].document);
    click(dialog->reportDialog()->printButton());
    ASSERT_TRUE(printer.waitForJobs(3, std::chrono::seconds(30)));
    EXPECT_EQ(printer.jobs()[2].bytes, printer.jobs()[0].bytes);
    EXPECT_NE(printer.jobs()[1].bytes, printer.jobs()[0].bytes);

    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.pdf"));
    const QString again = dir.filePath(QStringLiteral("again.pdf"));
    ReceiptDocument::writePdf(zReportDocument(issued[0]), ReceiptPaper::roll80, first, false);
    ReceiptDocument::writePdf(zReportDocument(chosen), ReceiptPaper::roll80, again, false);
    const QString text = runTool(QStringLiteral("pdftotext"), {first, QStringLiteral("-")});
    EXPECT_EQ(runTool(QStringLiteral("pdftotext"), {again, QStringLiteral("-")}), text);
    EXPECT_TRUE(text.contains(trKey("shifts.x.salesAmount"))) << text.toStdString();
    EXPECT_TRUE(text.contains(CurrencyFormatter::format(29))) << text.toStdString();
}

TEST_F(ShiftPanelTest, Screenshots) {
    const QString dir = Screenshots::directory();
    if (dir.isEmpty()) GTEST_SKIP() << "AMBREL_SCREENSHOT_DIR is not set";
    setBlind(true);
    const Shift shift = open(150);
    sell(12.5, 2, SalePayment::cash(25, 30));
    sell(30, 1, SalePayment::split(10, 20));
    move(MovementKind::paidOut, 7.25, "Bread");
    for (bool dark : {false, true}) {
        for (const QString& locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
            AppTheme::apply(dark, false);
            Localization::instance().setLocale(locale);
            openPanel();
            TestEnv::flushEvents();
            ASSERT_TRUE(Screenshots::save(window.get(), dir, QStringLiteral("shift_panel_blind"), dark, locale));
            type(panel().countedField(), QStringLiteral("160"));
            click(panel().confirmCountButton());
            click(panel().denominationsButton());
            TestEnv::flushEvents();
            ASSERT_TRUE(Screenshots::save(window.get(), dir, QStringLiteral("shift_panel_counted"), dark, locale));
            dialog.reset();
        }
    }
    const auto closed = close(shift.id, 160, "", false);
    ASSERT_TRUE(closed.isSuccess());
    for (bool dark : {false, true}) {
        for (const QString& locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
            AppTheme::apply(dark, false);
            Localization::instance().setLocale(locale);
            auto report = std::make_unique<ZReportDialog>(closed.data(), window.get());
            report->open();
            TestEnv::flushEvents();
            ASSERT_TRUE(Screenshots::save(window.get(), dir, QStringLiteral("shift_z_report"), dark, locale));
            report.reset();
            openPanel();
            click(panel().pastReportsButton());
            TestEnv::flushEvents();
            ASSERT_TRUE(Screenshots::save(window.get(), dir, QStringLiteral("shift_past_reports"), dark, locale));
            dialog.reset();
        }
    }
}

// The panel at the window sizes counters have, with its tallest content (every figure, the
// denominations open): the whole panel shows where the window has room for it, and where it
// has not, the dialog stays inside the window and the panel scrolls.
TEST_F(ShiftPanelTest, ThePanelUsesTheWindowsHeightAndScrollsOnlyWhatDoesNotFit) {
    const QString dir = Screenshots::directory();
    open(150);
    sell(12.5, 2, SalePayment::cash(25, 30));
    sell(30, 1, SalePayment::split(10, 20));
    move(MovementKind::paidOut, 7.25, "Bread");
    for (const QSize size : {QSize(1366, 768), QSize(1920, 1080)}) {
        for (bool dark : {false, true}) {
            for (const QString& locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
                SCOPED_TRACE(QStringLiteral("%1x%2 %3 %4")
                                 .arg(size.width())
                                 .arg(size.height())
                                 .arg(dark ? "dark" : "light", locale)
                                 .toStdString());
                AppTheme::apply(dark, false);
                Localization::instance().setLocale(locale);
                ScreenScale::instance().setWindowSize(size);
                window->resize(size);
                openPanel();
                click(panel().denominationsButton());
                TestEnv::flushEvents();
                auto* scroll = qobject_cast<QScrollArea*>(panel().parentWidget()->parentWidget());
                ASSERT_NE(scroll, nullptr);
                ASSERT_TRUE(TestEnv::waitUntil([&] {
                    return dialog->cardGeometry().height() <= size.height() &&
                           window->rect().contains(dialog->cardGeometry());
                }));
                const int hidden = scroll->verticalScrollBar()->maximum();
                const int available = size.height() - dialog->insets().top() - dialog->insets().bottom();
                if (size.height() >= 1080) {
                    EXPECT_EQ(hidden, 0) << "the whole panel fits a 1080 high window";
                }
                // What does not fit scrolls, in a dialog as high as the window lets it be.
                if (hidden > 0) {
                    EXPECT_EQ(dialog->cardGeometry().height(), available);
                }
                // The panel's background is the card's, in either theme.
                EXPECT_FALSE(scroll->viewport()->autoFillBackground());
                if (!dir.isEmpty()) {
                    ASSERT_TRUE(Screenshots::save(window.get(), dir, QStringLiteral("shift_panel_denominations"), dark,
                                                  locale, size));
                }
                dialog.reset();
            }
        }
    }
}

// The dashboard's card: the open shift's opener and expected cash, hidden while counts are blind.
TEST_F(ShiftPanelTest, TheDashboardCardShowsTheOpenShiftAndItsExpectedCash) {
    ShiftSummaryCard card([] {});
    ShiftState none;
    none.status = ShiftStatus::ready;
    card.setState(none);
    EXPECT_EQ(card.statusLabel()->text(), trKey("shifts.panel.noShift"));
    EXPECT_FALSE(card.expectedLabel()->isVisibleTo(&card));

    open(40);
    sell(2.5, 2, SalePayment::cash(5));
    ShiftState state = none;
    state.open = current();
    setBlind(false);
    card.setState(state);
    EXPECT_TRUE(card.statusLabel()->text().contains(QStringLiteral("Mona")));
    EXPECT_EQ(card.expectedLabel()->text(), trKey("shifts.card.expected", {{QStringLiteral("amount"), money(45)}}));
    setBlind(true);
    card.setState(state);
    EXPECT_EQ(card.expectedLabel()->text(),
              trKey("shifts.card.expected", {{QStringLiteral("amount"), trKey("shifts.panel.hiddenUntilCounted")}}));
}

// A shift the default user opened names its opener as the shop's owner, in the panel's language.
TEST_F(ShiftPanelTest, TheDefaultUserOpensAShiftAsTheShopOwner) {
    ASSERT_TRUE(TestEnv::wait(book->open(50, QStringLiteral("Admin"))).isSuccess());
    struct English {
        ~English() { Localization::instance().setLocale(QStringLiteral("en")); }
    } back;
    for (const auto& [locale, owner] :
         {std::pair{"en", QStringLiteral("Shop owner")}, std::pair{"ar", QStringLiteral("صاحب المتجر")}}) {
        Localization::instance().setLocale(QString::fromLatin1(locale));
        openPanel();
        const QString status = panel().statusLabel()->text();
        EXPECT_TRUE(status.contains(owner)) << status.toStdString();
        EXPECT_FALSE(status.contains(QStringLiteral("Admin"))) << status.toStdString();
        dialog.reset();
    }
}
