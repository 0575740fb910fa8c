// The receipt printer's card on the real settings page: choosing an ESC/POS printer, its
// test print at a listener on 127.0.0.1, and what the rest of the program then acts on.

#include "features/settings/presentation/widgets/receipt_printer_card.h"
#include "core/documents/escpos_printer.h"
#include "core/localization/localization.h"
#include "core/state/effective_settings.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "features/settings/presentation/screens/settings_body.h"
#include "features/settings/presentation/sections/page_header_section.h"
#include "features/settings/presentation/sections/receipt_section.h"
#include "features/settings/presentation/widgets/save_button.h"
#include "features/settings/presentation/widgets/settings_dropdown.h"
#include "features/settings/presentation/widgets/settings_number_field.h"
#include "features/settings/presentation/widgets/settings_switch_tile.h"
#include "features/settings/presentation/widgets/settings_text_field.h"
#include "settings_page_fixture.h"
#include "support/escpos_reading.h"
#include "support/print_listener.h"
#include "support/scoped_settings.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>

using namespace std::chrono_literals;

namespace {

class ReceiptPrinterCardTest : public SettingsPageFixture {
protected:
    settings::ReceiptPrinterCard* card() const { return page->receipt()->printer(); }
    // Steps the closed list with the arrow keys until it shows the value.
    void choose(settings::SettingsDropdown* dropdown, const QVariant& value) {
        QComboBox* combo = dropdown->combo();
        combo->setFocus();
        for (int step = 0; step < combo->count() && dropdown->selected() != value; ++step)
            QTest::keyClick(combo, Qt::Key_Down);
        for (int step = 0; step < combo->count() && dropdown->selected() != value; ++step)
            QTest::keyClick(combo, Qt::Key_Up);
        TestEnv::flushEvents();
        ASSERT_EQ(dropdown->selected(), value) << value.toString().toStdString();
    }
    void type(QWidget* field, const QString& text) {
        QLineEdit* edit = field->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClicks(edit, text);
        TestEnv::flushEvents();
    }
    void setNetworkPrinter(quint16 port) {
        choose(card()->printer(), QStringLiteral("network"));
        type(card()->host(), QStringLiteral("127.0.0.1"));
        type(card()->port(), QString::number(port));
    }

    ScopedSettings scoped;
};

TEST_F(ReceiptPrinterCardTest, ANetworkPrinterIsChosenTestedAndSavedForTheCounter) {
    Localization::instance().setLocale(QStringLiteral("en"));
    openPage(QSize(1280, 900));
    // The system's printer shows nothing of an ESC/POS one.
    EXPECT_FALSE(card()->host()->isVisibleTo(card()));
    EXPECT_FALSE(card()->device()->isVisibleTo(card()));
    EXPECT_FALSE(card()->testPrint()->isVisibleTo(card()));

    PrintListener printer;
    setNetworkPrinter(printer.port());
    EXPECT_TRUE(card()->host()->isVisibleTo(card()));
    EXPECT_FALSE(card()->device()->isVisibleTo(card()));
    choose(card()->widthDots(), 384);
    card()->cashDrawer()->findChild<QAbstractButton*>()->click();
    TestEnv::flushEvents();

    // The test print goes to the printer as shown, before it is saved.
    EXPECT_EQ(EffectiveSettings::current().receiptPrinter, QStringLiteral("system"));
    card()->testPrint()->click();
    ASSERT_TRUE(printer.waitForJobs(1, 60s));
    const EscPosReading reading = readEscPos(printer.jobs()[0].bytes);
    EXPECT_EQ(reading.commands, QStringList({"initialise", "raster", "feed", "cut"}));
    EXPECT_EQ(reading.picture.width(), 384);
    ASSERT_TRUE(TestEnv::waitUntil([&] {
        return snacks().contains(
            trKey("settings.printer.testSent",
                  {{"printer", QChar(0x2068) + QStringLiteral("127.0.0.1:%1").arg(printer.port()) + QChar(0x2069)}}));
    }));

    page->header()->saveButton()->button()->click();
    ASSERT_TRUE(answerAdminPassword(Answer::right));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return EffectiveSettings::current().receiptPrinter == "network"; }));
    const EffectiveSettingsValues& saved = EffectiveSettings::current();
    EXPECT_EQ(saved.printerHost, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(saved.printerPort, printer.port());
    EXPECT_EQ(saved.printerWidthDots, 384);
    EXPECT_TRUE(saved.cashDrawer);

    // A device file instead: its path, and the same width and drawer.
    choose(card()->printer(), QStringLiteral("device"));
    EXPECT_FALSE(card()->host()->isVisibleTo(card()));
    EXPECT_TRUE(card()->device()->isVisibleTo(card()));
    EXPECT_EQ(card()->device()->text(), QStringLiteral("/dev/usb/lp0"));
}

TEST_F(ReceiptPrinterCardTest, ATestPrintToAnAbsentPrinterSaysWhy) {
    Localization::instance().setLocale(QStringLiteral("en"));
    openPage(QSize(1280, 900));
    const quint16 closed = PrintListener::closedPort();
    setNetworkPrinter(closed);
    card()->testPrint()->click();
    const RawPrinter::Target target{RawPrinter::Target::Kind::network, QStringLiteral("127.0.0.1"), closed, {}};
    const QString expected = EscPosPrinter::failureText({RawPrinter::Failure::refused, 0, {}}, target);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return snacks().contains(expected); }));
    EXPECT_FALSE(card()->testPrint()->isLoading());
}

// Writes the card with a network printer chosen, in both themes and both languages, into
// AMBREL_SCREENSHOT_DIR.
TEST_F(ReceiptPrinterCardTest, Screenshots) {
    const QString out = qEnvironmentVariable("AMBREL_SCREENSHOT_DIR");
    if (out.isEmpty()) GTEST_SKIP() << "AMBREL_SCREENSHOT_DIR is not set";
    QDir().mkpath(out);
    for (const bool dark : {false, true}) {
        AppTheme::apply(dark, false);
        for (const char* locale : {"en", "ar"}) {
            Localization::instance().setLocale(QString::fromLatin1(locale));
            openPage(QSize(1280, 900));
            setNetworkPrinter(9100);
            choose(card()->printer(), QStringLiteral("network"));
            page->scrollArea()->ensureWidgetVisible(card(), 0, 0);
            TestEnv::waitForAnimations(window.get());
            const QString name =
                QStringLiteral("receipt_printer_%1_%2.png").arg(QLatin1String(dark ? "dark" : "light"), locale);
            EXPECT_TRUE(card()->grab().save(QDir(out).filePath(name))) << name.toStdString();
            closePage();
        }
    }
    AppTheme::apply(false, false);
    Localization::instance().setLocale(QStringLiteral("en"));
}

}  // namespace
