#include "core/dialogs/app_dialog.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/kit_test_helpers.h"

#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace KitTest;

namespace {
// The time a message stays up, as its timer holds it.
int durationOf(QWidget* bar) {
    auto* timer = bar ? bar->findChild<QTimer*>(QStringLiteral("AppSnackBarTimer")) : nullptr;
    return timer ? timer->interval() : -1;
}
}  // namespace

TEST(AppSnackBar, HidesAfterItsDuration600MsByDefault) {
    Window window(QSize(1280, 720));
    AppSnackBar::showError(window.get(), QStringLiteral("Could not save"));
    QWidget* bar = AppSnackBar::current(window.get());
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(AppSnackBar::defaultDurationMs, 600);
    EXPECT_EQ(durationOf(bar), AppSnackBar::defaultDurationMs);
    // floating at the bottom centre, 200 width units wide (plus its shadow margin)
    EXPECT_NEAR(bar->geometry().center().x(), 640, 1);
    EXPECT_GT(bar->geometry().bottom(), 680);
    EXPECT_NEAR(bar->width() - 16, 1280 * 200 / 390.0, 1);
    EXPECT_TRUE(TestEnv::waitUntil([&] { return AppSnackBar::current(window.get()) == nullptr; }));
}

TEST(AppSnackBar, MessagesQueueAndCallersChooseLongerDurations) {
    Window window(QSize(1280, 720));
    AppSnackBar::showSuccess(window.get(), QStringLiteral("Saved"), 2000);
    AppSnackBar::showError(window.get(), QStringLiteral("Second"));
    QPointer<QWidget> first = AppSnackBar::current(window.get());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(durationOf(first), 2000);
    // the second waits behind the first until the first's time is up
    EXPECT_EQ(AppSnackBar::queued(window.get()), 1);
    first->findChild<QTimer*>(QStringLiteral("AppSnackBarTimer"))->start(0);  // its time is up
    EXPECT_TRUE(TestEnv::waitUntil([&] { return AppSnackBar::queued(window.get()) == 0; }));
    EXPECT_TRUE(first.isNull() || !first->isVisible());
    QWidget* second = AppSnackBar::current(window.get());
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first.data());
    EXPECT_EQ(durationOf(second), AppSnackBar::defaultDurationMs);
    EXPECT_TRUE(TestEnv::waitUntil([&] { return AppSnackBar::current(window.get()) == nullptr; }));
    // both stay on record once gone, in the order shown
    EXPECT_EQ(AppSnackBar::shown(window.get()), QStringList({QStringLiteral("Saved"), QStringLiteral("Second")}));
    EXPECT_EQ(TestEnv::lastMessage(window.get()), QStringLiteral("Second"));
}

// A message withdrawn leaves at once, its timer no longer counting; one withdrawn while it
// waits never shows; withdrawing another text changes nothing.
TEST(AppSnackBar, AWithdrawnMessageLeavesAndTheNextFollows) {
    Window window(QSize(1280, 720));
    AppSnackBar::showError(window.get(), QStringLiteral("Unknown code"), 4000);
    AppSnackBar::showError(window.get(), QStringLiteral("Waiting"), 4000);
    AppSnackBar::showError(window.get(), QStringLiteral("Next"), 4000);
    QPointer<QWidget> first = AppSnackBar::current(window.get());
    ASSERT_NE(first, nullptr);
    AppSnackBar::withdraw(window.get(), QStringLiteral("Not shown"));
    EXPECT_EQ(AppSnackBar::current(window.get()), first.data());
    EXPECT_EQ(AppSnackBar::queued(window.get()), 2);
    AppSnackBar::withdraw(window.get(), QStringLiteral("Waiting"));
    EXPECT_EQ(AppSnackBar::queued(window.get()), 1);
    AppSnackBar::withdraw(window.get(), QStringLiteral("Unknown code"));
    EXPECT_EQ(AppSnackBar::current(window.get()), nullptr);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return AppSnackBar::current(window.get()) != nullptr; }));
    EXPECT_EQ(TestEnv::lastMessage(window.get()), QStringLiteral("Next"));
    EXPECT_EQ(AppSnackBar::queued(window.get()), 0);
    // The first's own time running out later hides nothing else.
    if (first)
        if (auto* timer = first->findChild<QTimer*>(QStringLiteral("AppSnackBarTimer"))) timer->start(0);
    TestEnv::flushEvents();
    ASSERT_NE(AppSnackBar::current(window.get()), nullptr);
    EXPECT_EQ(TestEnv::lastMessage(window.get()), QStringLiteral("Next"));
    EXPECT_EQ(AppSnackBar::shown(window.get()), QStringList({QStringLiteral("Unknown code"), QStringLiteral("Next")}));
}

TEST(AppSnackBar, ADialogShowsItsMessagesInTheWindowBeneath) {
    Window window(QSize(1280, 720));
    AppDialog dialog(window.get());
    dialog.open();
    TestEnv::flushEvents();
    EXPECT_EQ(AppSnackBar::hostWindow(dialog.card()), window.get());
    dialog.done(0);
}
