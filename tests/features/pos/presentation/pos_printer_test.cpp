// The counter with an ESC/POS printer and its cash drawer: a listener on 127.0.0.1 stands in
// for the printer and keeps every byte.

#include "pos_screen_fixture.h"

#include "core/admin_auth/admin_password_dialog.h"
#include "core/dependency_injection/service_locator.h"
#include "core/localization/localization.h"
#include "core/services/cashier/cashier.h"
#include "core/state/admin_session_unlock_notifier.h"
#include "core/widgets/app_icon_button.h"
#include "features/pos/presentation/widgets/pos_search_bar.h"
#include "features/shifts/data/datasources/shift_datasource.h"
#include "support/escpos_reading.h"
#include "support/print_listener.h"
#include "support/scoped_settings.h"
#include "support/screenshots.h"
#include "support/test_admin_lock.h"

#include "core/theme/app_theme.h"

#include <QApplication>

using namespace std::chrono_literals;

namespace {

class PosPrinterTest : public PosScreenFixture {
protected:
    void SetUp() override {
        PosScreenFixture::SetUp();
        serviceLocator().reset();
        lock.install();
        insertProduct("tea", "Tea", 100, 2, 3);
    }
    void TearDown() override {
        PosScreenFixture::TearDown();
        serviceLocator().reset();
    }

    // A key pressed in the counter's search, the window active again after any dialog.
    void pressInSearch(Qt::Key key) {
        window->activateWindow();
        ASSERT_TRUE(TestEnv::waitUntil([&] { return QApplication::activeWindow() == window.get(); }));
        screen->focusSearch();
        QTest::keyClick(screen->searchBar()->field(), key);
    }

    void usePrinter(quint16 port, bool drawer) {
        EffectiveSettingsValues values = EffectiveSettings::current();
        values.receiptPrinter = QStringLiteral("network");
        values.printerHost = QStringLiteral("127.0.0.1");
        values.printerPort = port;
        values.printerWidthDots = 576;
        values.cashDrawer = drawer;
        EffectiveSettings::instance().set(values);
    }

    // One unit of tea sold and paid as asked; waits until the sale is written.
    void sell(PaymentMethod method) {
        const int before = database.count("sales");
        tapTile("tea");
        ASSERT_TRUE(TestEnv::waitUntil([&] { return screen->posCubit()->state().totalQuantity() == 1; }));
        if (method == PaymentMethod::mixed) {
            cart()->paymentButtons()->splitButton()->click();
            pos::SplitPaymentDialog* split = nullptr;
            ASSERT_TRUE(TestEnv::waitUntil([&] {
                split = window->findChild<pos::SplitPaymentDialog*>();
                return split && split->isVisible();
            }));
            split->cashField()->setText(QStringLiteral("1"));
            ASSERT_TRUE(split->confirmButton()->isEnabled());
            split->confirmButton()->click();
        } else {
            cart()->paymentButtons()->tile(method)->click();
            auto* dialog = openConfirmation();
            ASSERT_TRUE(dialog);
            dialog->confirmButton()->click();
        }
        ASSERT_TRUE(TestEnv::waitUntil([&] { return database.count("sales") == before + 1; }));
        ASSERT_TRUE(TestEnv::waitUntil([&] { return screen->completedDialog() != nullptr; }));
    }

    // The event loop runs meanwhile: the page prepares a receipt on it.
    static bool jobsAt(const PrintListener& printer, int count) {
        return TestEnv::waitUntil([&] { return int(printer.jobs().size()) >= count; });
    }

    int pulses(const PrintListener& printer) const {
        int count = 0;
        for (const auto& job : printer.jobs()) count += readEscPos(job.bytes).count(QStringLiteral("pulse"));
        return count;
    }

    ScopedSettings scoped;
    TestAdminLock lock;
};

TEST_F(PosPrinterTest, TheDrawerOpensExactlyForSalesWithACashPart) {
    PrintListener printer;
    usePrinter(printer.port(), true);
    openPage();

    // Each sale's bytes come before the next sale's: a card sale followed by a cash one
    // that made one connection sent nothing itself.
    sell(PaymentMethod::card);
    sell(PaymentMethod::cash);
    ASSERT_TRUE(jobsAt(printer, 1));
    EXPECT_EQ(printer.connections(), 1);
    sell(PaymentMethod::mixed);
    ASSERT_TRUE(jobsAt(printer, 2));
    sell(PaymentMethod::card);
    sell(PaymentMethod::cash);
    ASSERT_TRUE(jobsAt(printer, 3));
    EXPECT_EQ(printer.connections(), 3);
    EXPECT_EQ(pulses(printer), 3);
    for (const auto& job : printer.jobs())
        EXPECT_EQ(readEscPos(job.bytes).commands, QStringList({"initialise", "pulse"}));

    // Without a drawer no sale sends anything.
    usePrinter(printer.port(), false);
    sell(PaymentMethod::cash);
    sell(PaymentMethod::mixed);
    screen->completedDialog()->printButton()->click();
    ASSERT_TRUE(jobsAt(printer, 4));
    EXPECT_EQ(printer.connections(), 4);
    EXPECT_EQ(readEscPos(printer.jobs().back().bytes).commands, QStringList({"initialise", "raster", "feed", "cut"}));
}

TEST_F(PosPrinterTest, APrinterThatStallsOrRefusesLeavesTheSaleCompletedWithItsMessage) {
    Localization::instance().setLocale(QStringLiteral("en"));
    PrintListener stalling(PrintListener::Mode::stall);
    usePrinter(stalling.port(), false);
    openPage();
    screen->setPrinterDeadline(300ms);
    for (int i = 0; i < 9; ++i) tapTile("tea");
    ASSERT_TRUE(cartUnits(9));
    auto* dialog = openConfirmation();
    ASSERT_TRUE(dialog);
    dialog->confirmButton()->click();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return screen->completedDialog() != nullptr; }));

    const RawPrinter::Target stalled{
        RawPrinter::Target::Kind::network, QStringLiteral("127.0.0.1"), stalling.port(), {}};
    const QString stalledText = EscPosPrinter::failureText({RawPrinter::Failure::stalled, 0, {}}, stalled) +
                                QLatin1Char(' ') + trKey("receipt.escpos.saleKept");
    screen->completedDialog()->printButton()->click();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return TestEnv::lastMessage(window.get()) == stalledText; }));
    EXPECT_EQ(stalling.connections(), 1);
    EXPECT_EQ(database.scalar("SELECT status FROM sales"), "completed");
    EXPECT_EQ(database.count("sale_items"), 1);

    const quint16 closed = PrintListener::closedPort();
    usePrinter(closed, false);
    const RawPrinter::Target refused{RawPrinter::Target::Kind::network, QStringLiteral("127.0.0.1"), closed, {}};
    const QString refusedText = EscPosPrinter::failureText({RawPrinter::Failure::refused, 0, {}}, refused) +
                                QLatin1Char(' ') + trKey("receipt.escpos.saleKept");
    // Printing again is there after a failure, from the cart too.
    screen->completedDialog()->newSaleButton()->click();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return cart()->paymentButtons()->printButton()->isEnabled(); }));
    cart()->paymentButtons()->printButton()->click();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return TestEnv::lastMessage(window.get()) == refusedText; }));
    EXPECT_EQ(database.scalar("SELECT status FROM sales"), "completed");

    // Once the printer is back the same receipt prints.
    PrintListener back;
    usePrinter(back.port(), false);
    cart()->paymentButtons()->printButton()->click();
    ASSERT_TRUE(jobsAt(back, 1));
    EXPECT_TRUE(readEscPos(back.jobs()[0].bytes).wellFormed);
}

TEST_F(PosPrinterTest, OpenDrawerAsksForTheAdministratorPasswordFirst) {
    PrintListener printer;
    usePrinter(printer.port(), false);
    openPage();
    // Without a drawer the button stays and says why it is off.
    ASSERT_TRUE(screen->drawerButton()->isVisible());
    EXPECT_FALSE(screen->drawerButton()->isEnabled());
    EXPECT_EQ(screen->drawerButton()->toolTip(), trKey("pos.drawer.noDrawer"));
    usePrinter(printer.port(), true);
    ASSERT_TRUE(screen->drawerButton()->isVisible());
    ASSERT_TRUE(screen->drawerButton()->isEnabled());

    QStringList opened;
    QObject::connect(screen, &pos::PosScreen::drawerOpenedByHand, screen,
                     [&](const QString& cashier) { opened << cashier; });
    screen->drawerButton()->click();
    ASSERT_TRUE(TestAdminLock::answer(false));
    screen->drawerButton()->click();
    ASSERT_TRUE(TestAdminLock::answer(true, QStringLiteral("wrong")));
    ASSERT_TRUE(TestAdminLock::answer(false));
    EXPECT_EQ(printer.connections(), 0);

    screen->drawerButton()->click();
    ASSERT_TRUE(TestAdminLock::answer(true));
    ASSERT_TRUE(jobsAt(printer, 1));
    EXPECT_EQ(readEscPos(printer.jobs()[0].bytes).commands, QStringList({"initialise", "pulse"}));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return TestEnv::lastMessage(window.get()) == trKey("pos.drawer.opened"); }));
    // Only the opening that happened is handed on for the shift's record.
    EXPECT_EQ(opened, QStringList({Cashier::current()}));

    // The session the right answer may have unlocked does not open the cash: it asks again,
    // from the key too.
    serviceLocator().get<AdminSessionUnlockNotifier>()->unlock();
    pressInSearch(Qt::Key_F8);
    ASSERT_TRUE(TestAdminLock::answer(false));
    EXPECT_EQ(printer.jobs().size(), 1u);
    pressInSearch(Qt::Key_F8);
    ASSERT_TRUE(TestAdminLock::answer(true));
    ASSERT_TRUE(jobsAt(printer, 2));
    EXPECT_EQ(opened.size(), 2);
}

// Each opening of the drawer while a shift is open is a row of that shift its figures count.
TEST_F(PosPrinterTest, EachDrawerOpeningIsRecordedInTheOpenShift) {
    PrintListener printer;
    usePrinter(printer.port(), true);
    auto shifts = std::make_shared<shifts::ShiftDatasource>(database.shared());
    AppTheme::apply(AppTheme::isDark(), false);
    window = std::make_unique<QWidget>();
    window->resize(1500, 860);
    auto* layout = new QHBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    screen = new pos::PosScreen(std::make_shared<ProductLocalDatasource>(database.shared()), datasource, settings,
                                window.get(), nullptr, nullptr, shifts);
    layout->addWidget(screen);
    window->show();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return loaded(); }));

    // A shop that works without shifts still opens its drawer, after the password.
    pressInSearch(Qt::Key_F8);
    ASSERT_TRUE(TestAdminLock::answer(true));
    ASSERT_TRUE(jobsAt(printer, 1));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return TestEnv::lastMessage(window.get()) == trKey("pos.drawer.opened"); }));
    EXPECT_EQ(database.count("shift_cash_movements"), 0);

    auto opening = shifts->open(10, QStringLiteral("Ann"));
    opening.waitForFinished();
    ASSERT_TRUE(opening.result().isSuccess());
    serviceLocator().get<AdminSessionUnlockNotifier>()->unlock();
    for (int opened = 1; opened <= 2; ++opened) {
        pressInSearch(Qt::Key_F8);
        ASSERT_TRUE(TestAdminLock::answer(true));
        ASSERT_TRUE(jobsAt(printer, opened + 1));
        ASSERT_TRUE(TestEnv::waitUntil([&] { return database.count("shift_cash_movements") == opened; }));
    }
    EXPECT_EQ(database.scalar("SELECT group_concat(kind || ':' || amount, ' ') FROM shift_cash_movements"),
              "drawer_opened:0.0 drawer_opened:0.0");
    auto reading = shifts->current();
    reading.waitForFinished();
    ASSERT_TRUE(reading.result().isSuccess() && reading.result().data());
    EXPECT_EQ(reading.result().data()->figures.drawerOpenings, 2);
}

// Without any receipt printer F8 says why nothing opens.
TEST_F(PosPrinterTest, OpenDrawerWithoutAPrinterSaysWhy) {
    EffectiveSettingsValues values = EffectiveSettings::current();
    values.receiptPrinter = QStringLiteral("system");
    EffectiveSettings::instance().set(values);
    openPage();
    EXPECT_FALSE(screen->drawerButton()->isEnabled());
    EXPECT_EQ(screen->drawerButton()->toolTip(), trKey("pos.drawer.noPrinter"));
    pressInSearch(Qt::Key_F8);
    ASSERT_TRUE(
        TestEnv::waitUntil([&] { return TestEnv::lastMessage(window.get()) == trKey("pos.drawer.noPrinter"); }));
    EXPECT_TRUE(window->findChildren<AdminPasswordDialog*>().isEmpty());
}

// The counter with its drawer's button beside the toggles, in both themes and languages,
// into AMBREL_SCREENSHOT_DIR.
TEST_F(PosPrinterTest, Screenshots) {
    const QString dir = Screenshots::directory();
    if (dir.isEmpty()) GTEST_SKIP() << "AMBREL_SCREENSHOT_DIR is not set";
    usePrinter(PrintListener::closedPort(), true);
    for (const bool dark : {false, true}) {
        for (const QString& locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
            AppTheme::apply(dark, false);
            Localization::instance().setLocale(locale);
            openPage(QSize(1440, 900));
            if (locale == QLatin1String("ar")) window->setLayoutDirection(Qt::RightToLeft);
            ASSERT_TRUE(screen->drawerButton()->isVisible());
            TestEnv::waitForAnimations();
            ASSERT_TRUE(Screenshots::save(window.get(), dir, QStringLiteral("pos_drawer_button"), dark, locale));
            window.reset();
            TestEnv::flushEvents();
        }
    }
    Screenshots::restoreDefaults();
}

}  // namespace
