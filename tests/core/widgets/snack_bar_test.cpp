#include "core/dialogs/app_dialog.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/kit_test_helpers.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace KitTest;

TEST(AppSnackBar, HidesAfterItsDuration600MsByDefault) {
    Window window(QSize(1280, 720));
    QElapsedTimer clock;
    clock.start();
    AppSnackBar::showError(window.get(), QStringLiteral("Could not save"));
    QWidget* bar = AppSnackBar::current(window.get());
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    // floating at the bottom centre, 200 width units wide (plus its shadow margin)
    EXPECT_NEAR(bar->geometry().center().x(), 640, 1);
    EXPECT_GT(bar->geometry().bottom(), 680);
    EXPECT_NEAR(bar->width() - 16, 1280 * 200 / 390.0, 1);
    EXPECT_TRUE(TestEnv::waitUntil([&] { return AppSnackBar::current(window.get()) == nullptr; }, 3000));
    EXPECT_GE(clock.elapsed(), AppSnackBar::defaultDurationMs);
    EXPECT_LT(clock.elapsed(), 2000);
}

TEST(AppSnackBar, MessagesQueueAndCallersChooseLongerDurations) {
    Window window(QSize(1280, 720));
    AppSnackBar::showSuccess(window.get(), QStringLiteral("Saved"), 2000);
    AppSnackBar::showError(window.get(), QStringLiteral("Second"));
    QWidget* first = AppSnackBar::current(window.get());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(AppSnackBar::queued(window.get()), 1);
    settle(900);
    // the longer message is still up; the second waits behind it
    EXPECT_EQ(AppSnackBar::current(window.get()), first);
    EXPECT_EQ(AppSnackBar::queued(window.get()), 1);
    EXPECT_TRUE(TestEnv::waitUntil([&] { return AppSnackBar::queued(window.get()) == 0; }, 4000));
    EXPECT_TRUE(TestEnv::waitUntil([&] { return AppSnackBar::current(window.get()) == nullptr; }, 3000));
}

TEST(AppSnackBar, ADialogShowsItsMessagesInTheWindowBeneath) {
    Window window(QSize(1280, 720));
    AppDialog dialog(window.get());
    dialog.open();
    settle();
    EXPECT_EQ(AppSnackBar::hostWindow(dialog.card()), window.get());
    dialog.done(0);
}
