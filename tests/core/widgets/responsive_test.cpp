/*
 * Checks how a window's size picks the mobile, tablet or desktop layout, first through the static
 * functions and then through live widgets. The widget tests resize a shown window, let events run,
 * and look at which view or frame is current. The sizes sit on both sides of each threshold, so
 * moving a limit by one pixel fails a case.
 */
#include "core/widgets/responsive.h"
#include "core/components/auth_layout.h"
#include "core/widgets/kit_test_helpers.h"

#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using Kind = Responsive::Kind;

TEST(Responsive, PicksTheLayoutByWindowSizeHeightFirst) {
    struct Case {
        QSize size;
        Kind kind;
    };
    // Height is decided first: 1200x599 is mobile although its width would give desktop, and
    // 1200x600 is desktop. From there width decides: 1100 is desktop, 1099 and 850 are tablet, 849
    // is mobile.
    const Case cases[] = {
        {QSize(1200, 560), Kind::mobile},  {QSize(1200, 599), Kind::mobile},  {QSize(1200, 600), Kind::desktop},
        {QSize(1200, 700), Kind::desktop}, {QSize(1100, 700), Kind::desktop}, {QSize(1099, 700), Kind::tablet},
        {QSize(900, 700), Kind::tablet},   {QSize(850, 700), Kind::tablet},   {QSize(849, 700), Kind::mobile},
        {QSize(800, 700), Kind::mobile},   {QSize(1050, 680), Kind::tablet}};
    for (const Case& c : cases)
        EXPECT_EQ(Responsive::kindFor(c.size), c.kind) << c.size.width() << "x" << c.size.height();
}

TEST(Responsive, CompactBelow1280) {
    EXPECT_TRUE(Responsive::isCompactWidth(1279));
    EXPECT_FALSE(Responsive::isCompactWidth(1280));
    KitTest::Window window(QSize(1279, 720));
    // The child is never resized, so a width of 1279 can only come from the window around it.
    QWidget child(window.get());
    EXPECT_TRUE(Responsive::isCompact(&child));
    EXPECT_EQ(Responsive::width(&child), 1279);
    window.resize(QSize(1280, 720));
    EXPECT_FALSE(Responsive::isCompact(&child));
}

TEST(Responsive, FollowsTheWindowAsItIsResized) {
    KitTest::Window window(QSize(1200, 700));
    auto* mobile = new QLabel(QStringLiteral("m"));
    auto* tablet = new QLabel(QStringLiteral("t"));
    auto* desktop = new QLabel(QStringLiteral("d"));
    auto* layout = new QVBoxLayout(window.get());
    auto* responsive = new Responsive(mobile, tablet, desktop);
    layout->addWidget(responsive);
    TestEnv::flushEvents();
    EXPECT_EQ(responsive->currentView(), desktop);
    window.resize(QSize(900, 700));
    EXPECT_EQ(responsive->kind(), Kind::tablet);
    EXPECT_EQ(responsive->currentView(), tablet);
    window.resize(QSize(1200, 560));
    EXPECT_EQ(responsive->currentView(), mobile);
}

TEST(AuthLayout, FramesTheSameChildForEachWindowSize) {
    KitTest::Window window(QSize(1200, 700));
    auto* form = new QLabel(QStringLiteral("form"));
    // The guard becomes null if the form is deleted, which shows whether swapping frames kept the
    // one form alive.
    QPointer<QLabel> guard(form);
    auto* layout = new QVBoxLayout(window.get());
    auto* auth = new AuthLayout(form);
    layout->addWidget(auth);
    TestEnv::flushEvents();
    EXPECT_NE(qobject_cast<DesktopAuthLayout*>(auth->frame()), nullptr);
    EXPECT_EQ(form->maximumWidth(), 900);
    window.resize(QSize(900, 700));
    TestEnv::flushEvents();
    auto* tablet = qobject_cast<TabletAuthLayout*>(auth->frame());
    // A fatal check, because the next line dereferences the frame.
    ASSERT_NE(tablet, nullptr);
    EXPECT_TRUE(tablet->card()->isAncestorOf(form));
    window.resize(QSize(800, 700));
    TestEnv::flushEvents();
    EXPECT_NE(qobject_cast<MobileAuthLayout*>(auth->frame()), nullptr);
    ASSERT_TRUE(guard);
    // The same form now has the narrower limit: 900 under the desktop frame, 400 under the mobile
    // one.
    EXPECT_EQ(form->maximumWidth(), 400);
    EXPECT_TRUE(auth->frame()->isAncestorOf(form));
}
