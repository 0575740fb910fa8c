/*
 * Checks the size, position, closing and scrolling of the detail dialog and panel, and the layout
 * and copying of the cards and rows inside them. Most tests build the widgets with content() or
 * directly, show them in a real window and flush events before reading any geometry, since Qt lays
 * widgets out only once events are processed. Input is sent through the KitTest helpers, and the
 * results are read from the widgets' own accessors.
 */
#include "core/components/desktop_detail_dialog.h"
#include "core/dialogs/dialog_utils.h"
#include "core/localization/localization.h"
#include "core/widgets/app_icon_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/kit_test_helpers.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace KitTest;

namespace {

// Makes new chips and cards without a parent at each call, so a result serves one dialog or panel
// and is not shared between two.
DetailContent content(int sections = 1, bool chips = true) {
    DetailContent c;
    c.icon = QStringLiteral("inventory_2_outlined");
    c.entityLabel = QStringLiteral("Supplier");
    c.title = QStringLiteral("Acme");
    if (chips) c.headerChips = {new DetailHeaderChip(QStringLiteral("sell"), QStringLiteral("SKU-1"))};
    for (int i = 0; i < sections; ++i) {
        auto* card = new DesktopDetailCard(QStringLiteral("info"), QStringLiteral("Section %1").arg(i), {});
        // Gives the body something to scroll: six sections are at least 1200 high, more than the
        // 720 of the window used in the panel test.
        card->setMinimumHeight(200);
        c.sections << card;
    }
    return c;
}

}  // namespace

TEST(DesktopDetailDialog, SizeFollowsTheWindow) {
    struct Case {
        QSize window, dialog;
    };
    // The dialog takes 75% of the width and 85% of the height: 1280x720 gives 960x612. The width
    // does not fall below 900 while the window has room (75% of 1050 would be 787), and the size
    // stops at 1200x800, as for 2560x1440. The margin of 24 on both sides then wins: 800 - 48 =
    // 752 and 600 - 48 = 552.
    const Case cases[] = {{QSize(1280, 720), QSize(960, 612)},
                          {QSize(1050, 680), QSize(900, 578)},
                          {QSize(1600, 942), QSize(1200, 800)},
                          {QSize(2560, 1440), QSize(1200, 800)},
                          // never closer than 24 to the edges...
                          {QSize(800, 600), QSize(752, 552)},
                          // ...except below 368, where that side is 320
                          {QSize(360, 300), QSize(320, 320)}};
    for (const Case& c : cases) EXPECT_EQ(DesktopDetailDialog::sizeFor(c.window), c.dialog) << c.window.width();
}

TEST(DesktopDetailDialog, ShownIn1280x720ItIs960x612AndCentred) {
    Window window(QSize(1280, 720));
    auto* dialog = new DesktopDetailDialog(content(), QString(), window.get());
    dialog->open();
    TestEnv::flushEvents();
    // The dialog itself covers the whole window and only the card has the computed size, centred:
    // (1280 - 960) / 2 = 160 and (720 - 612) / 2 = 54.
    EXPECT_EQ(dialog->size(), QSize(1280, 720));
    EXPECT_EQ(dialog->cardGeometry(), QRect(160, 54, 960, 612));
    EXPECT_EQ(dialog->accessibleName(), QStringLiteral("Supplier details for Acme"));
    EXPECT_EQ(dialog->shell()->entityLabel()->text(), QStringLiteral("SUPPLIER"));
    EXPECT_EQ(dialog->shell()->closeButton()->toolTip(), QStringLiteral("Close (Esc)"));
    // resizing the window resizes the dialog with it
    window.resize(QSize(1050, 680));
    TestEnv::flushEvents();
    EXPECT_EQ(dialog->cardGeometry().size(), QSize(900, 578));
    dialog->done(0);
    delete dialog;
}

TEST(DesktopDetailDialog, EscAndTheCloseButtonCloseIt) {
    Window window;
    // Each way of closing gets a dialog of its own, since the one before has already finished.
    for (int way = 0; way < 3; ++way) {
        auto* dialog = new DesktopDetailDialog(content(), QStringLiteral("Custom label"), window.get());
        EXPECT_EQ(dialog->accessibleName(), QStringLiteral("Custom label"));
        // Nothing else here opens the dialog, so the test waits until it is visible before sending
        // input to it.
        auto task = awaitDialog(dialog);
        ASSERT_TRUE(TestEnv::waitFor([&] { return dialog->isVisible(); }));
        if (way == 0) key(dialog, Qt::Key_Escape);
        if (way == 1) dialog->shell()->closeButton()->click();
        if (way == 2) click(dialog, QPoint(5, 5));  // outside the card
        // All three ways must end the awaited task with the same result, so a caller cannot tell
        // them apart.
        EXPECT_EQ(TestEnv::wait(std::move(task)), QDialog::Rejected);
    }
}

TEST(DetailShellColumn, BodyScrollsBetweenAFixedHeaderAndFooter) {
    Window window(QSize(1280, 720));
    auto* layout = new QVBoxLayout(window.get());
    const DetailContent panelContent = content(6, false);
    bool closed = false;
    auto* panel = new DesktopDetailPanel(panelContent, [&] { closed = true; });
    layout->addWidget(panel);
    TestEnv::flushEvents();
    DetailShellColumn* shell = panel->shell();
    // Without header chips the shell has no chips area at all, not an empty one.
    EXPECT_EQ(shell->chipsArea(), nullptr);
    // Taken in window coordinates, so a header that scrolled along with the body would show up as
    // a changed position.
    const int headerTop = shell->header()->mapTo(window.get(), QPoint(0, 0)).y();
    QScrollBar* bar = shell->body()->verticalScrollBar();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    TestEnv::flushEvents();
    EXPECT_EQ(shell->header()->mapTo(window.get(), QPoint(0, 0)).y(), headerTop);
    // QRect::bottom() is top + height - 1, so a footer that ends exactly at the shell's lower edge
    // gives height() - 1.
    EXPECT_EQ(shell->footer()->geometry().bottom(), shell->height() - 1);
    // Esc in a panel calls its close action
    panel->setFocus();
    key(panel, Qt::Key_Escape);
    EXPECT_TRUE(closed);
}

TEST(DesktopDetailCardRow, SideBySideFrom760UnlessThereIsOneChild) {
    struct Case {
        int width;
        int children;
        bool sideBySide;
    };
    // 760 and 759 sit on both sides of the switch. A single child stays stacked even at 1200,
    // since it has nothing to stand beside.
    const Case cases[] = {{760, 2, true}, {759, 2, false}, {1200, 1, false}, {900, 3, true}};
    for (const Case& c : cases) {
        QList<QWidget*> cards;
        for (int i = 0; i < c.children; ++i)
            cards << new DesktopDetailCard(QStringLiteral("info"), QStringLiteral("x"), {});
        DesktopDetailCardRow row(cards);
        row.resize(c.width, 300);
        row.show();
        TestEnv::flushEvents();
        EXPECT_EQ(row.isSideBySide(), c.sideBySide) << c.width << " " << c.children;
        if (c.sideBySide) {
            // The width left after the spacing may not divide evenly, so the cards may differ by
            // one pixel.
            EXPECT_LE(std::abs(cards[0]->width() - cards[1]->width()), 1);
            EXPECT_EQ(cards[0]->y(), cards[1]->y());
        } else if (c.children > 1) {
            EXPECT_EQ(cards[0]->width(), c.width);
            EXPECT_GT(cards[1]->y(), cards[0]->y());
        } else {
            EXPECT_EQ(cards[0]->width(), c.width);
        }
    }
}

TEST(DesktopDetailFieldRow, CopyShowsCopiedFor1100MsAndSurvivesClosing) {
    DesktopDetailFieldRow::Options options;
    options.copyable = true;
    options.monospace = true;
    auto* row = new DesktopDetailFieldRow(QStringLiteral("SKU"), QStringLiteral("LMP-01"), options);
    row->show();
    ASSERT_NE(row->copyButton(), nullptr);
    row->copyButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("LMP-01"));
    EXPECT_TRUE(row->isCopied());
    EXPECT_EQ(row->copyButton()->toolTip(), QStringLiteral("Copied"));
    auto* timer = row->findChild<QTimer*>(QStringLiteral("copiedTimer"));
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 1100);
    // Restarting with 0 replaces the interval, so the timer fires on the next pass of the event
    // loop instead of after 1100 ms. The interval therefore has to be checked before this line.
    timer->start(0);  // its time is up
    EXPECT_TRUE(TestEnv::waitUntil([&] { return !row->isCopied(); }));
    EXPECT_EQ(row->copyButton()->toolTip(), trKey("common.copy"));
    // gone before its timer fires: nothing happens
    row->copyButton()->click();
    // The row goes while its timer is still running; the flush afterwards gives a late callback
    // the chance to touch the deleted row.
    delete row;
    TestEnv::flushEvents();
}

TEST(DesktopDetailFieldRow, EmphasizedValueIsPrimaryBoldUnlessColoured) {
    DesktopDetailFieldRow::Options emphasized;
    emphasized.emphasized = true;
    DesktopDetailFieldRow plain(QStringLiteral("Status"), QStringLiteral("In Stock"));
    DesktopDetailFieldRow strong(QStringLiteral("Status"), QStringLiteral("In Stock"), emphasized);
    // Set only after strong was built from the same options, so the colour is meant for the third
    // row alone; there it wins over the primary colour of the emphasis.
    emphasized.valueColor = ThemeColor(&AppThemeColors::error);
    DesktopDetailFieldRow coloured(QStringLiteral("Status"), QStringLiteral("Out"), emphasized);
    EXPECT_EQ(plain.valueLabel()->effectiveColor(), AppTheme::colors().onSurface);
    EXPECT_EQ(plain.valueLabel()->textStyle().font.weight(), QFont::Medium);
    EXPECT_EQ(strong.valueLabel()->effectiveColor(), AppTheme::colors().primary);
    EXPECT_EQ(strong.valueLabel()->textStyle().font.weight(), QFont::Bold);
    EXPECT_EQ(coloured.valueLabel()->effectiveColor(), AppTheme::colors().error);
    // Copying has to be asked for: with default options the row has no button.
    EXPECT_EQ(plain.copyButton(), nullptr);
}

TEST(DesktopDetailDialogLoading, NeitherEscNorAClickOutsideClosesIt) {
    Window window;
    auto* loading = new DesktopDetailDialogLoading(QStringLiteral("Loading product details…"), window.get());
    loading->open();
    TestEnv::flushEvents();
    key(loading, Qt::Key_Escape);
    click(loading, QPoint(3, 3));
    TestEnv::flushEvents();
    EXPECT_TRUE(loading->isVisible());
    EXPECT_LT(loading->cardGeometry().width(), 400);
    // Since input does not close the loading dialog, the code that opened it has to end it with
    // done().
    loading->done(0);
    delete loading;
}
