/*
 * Drives the whole sidebar in a real window: picking entries by mouse and keyboard, collapsing by
 * button or by window width, and locking the administrator session. The window struct joins a
 * cubit, the layout and callbacks that record what was picked, and the tests read those records
 * next to the widgets and the stored preference. Preferences, services and locale are global, so
 * the tests reset the ones they rely on before building a window.
 */
#include "core/dependency_injection/service_locator.h"
#include "core/localization/localization.h"
#include "core/state/admin_session_unlock_notifier.h"
#include "core/storage/preference_store.h"
#include "core/widgets/app_icon_button.h"
#include "core/widgets/sidebar/side_bar_layout.h"
#include "core/widgets/sidebar/sidebar_cubit.h"
#include "core/widgets/sidebar/sidebar_footer.h"
#include "core/widgets/sidebar/sidebar_header.h"
#include "core/widgets/sidebar/sidebar_navigation.h"
#include "core/widgets/sidebar/sidebar_navigation_item.h"
#include "core/widgets/sidebar/sidebar_preference_service.h"
#include "core/widgets/sidebar/sidebar_toggle_button.h"
#include "support/test_env.h"

#include <QHBoxLayout>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// An empty result means no choice was ever saved, which is how the tests tell an automatic
// collapse from a user's.
std::optional<bool> stored() { return PreferenceStore::instance().getBool(QStringLiteral("sidebar_expanded")); }

// Starts with entry 2 selected. The sidebar belongs to the window through its layout, and the
// callbacks only record, so a click moves no selection by itself.
struct SidebarWindow {
    explicit SidebarWindow(QSize size)
        : cubit(std::make_shared<SidebarCubit>(std::make_shared<SidebarPreferenceService>())) {
        auto* row = new QHBoxLayout(&window);
        row->setContentsMargins(0, 0, 0, 0);
        sidebar = new SideBarLayout(
            cubit, 2, [this](int index) { selected.append(index); }, [this] { ++signOuts; });
        row->addWidget(sidebar);
        row->addStretch(1);
        window.resize(size);
        window.show();
    }
    void resize(QSize size) {
        window.resize(size);
        QCoreApplication::processEvents();
    }
    // Polls for the exact width, because the sidebar may reach it some time after its state
    // changed.
    bool settledAt(int width) {
        return TestEnv::waitUntil([&] { return sidebar->width() == width; });
    }

    QWidget window;
    std::shared_ptr<SidebarCubit> cubit;
    SideBarLayout* sidebar;
    QList<int> selected;
    int signOuts = 0;
};

}  // namespace

TEST(SideBarLayout, ShowsTheFourteenEntriesAndCallsBackWithThePickedIndex) {
    PreferenceStore::instance().clear();
    // With no services registered there is no user profile, which the footer's placeholder name
    // below depends on.
    serviceLocator().reset();
    Localization::instance().setLocale(QStringLiteral("en"));
    SidebarWindow w({1400, 800});
    const auto& items = w.sidebar->navigation()->items();
    // Fatal, because the lines below index into the list.
    ASSERT_EQ(items.size(), 14);
    EXPECT_EQ(items[0]->label(), QStringLiteral("Dashboard"));
    EXPECT_EQ(items[2]->label(), trKey("pos.categoriesLabel"));
    EXPECT_EQ(items[10]->label(), QStringLiteral("Settings"));
    EXPECT_TRUE(items[2]->isSelected());
    EXPECT_FALSE(items[0]->isSelected());

    QTest::mouseClick(items[5], Qt::LeftButton);
    QTest::mouseClick(w.sidebar->footer()->signOutButton(), Qt::LeftButton);
    EXPECT_EQ(w.selected, QList<int>{5});
    EXPECT_EQ(w.signOuts, 1);
    // The owner moves the highlight. Setting 5 must also clear entry 2, so that a single entry is
    // marked.
    w.sidebar->setSelectedIndex(5);
    EXPECT_TRUE(items[5]->isSelected());
    EXPECT_FALSE(items[2]->isSelected());

    // Without a profile the footer shows the placeholder name; labels follow the locale.
    EXPECT_EQ(w.sidebar->footer()->userName(), trKey("nav.defaultUserName"));
    Localization::instance().setLocale(QStringLiteral("ar"));
    // These are the same item objects as before, so the label has to change in place without
    // rebuilding the sidebar.
    EXPECT_EQ(items[0]->label(), trKey("nav.dashboard"));
    EXPECT_NE(items[0]->label(), QStringLiteral("Dashboard"));
    Localization::instance().setLocale(QStringLiteral("en"));
}

// Each key a keyboard user presses on a focused entry opens it, as a click does.
TEST(SideBarLayout, AFocusedEntryOpensFromTheKeyboard) {
    PreferenceStore::instance().clear();
    serviceLocator().reset();
    SidebarWindow w({1400, 800});
    const auto& items = w.sidebar->navigation()->items();
    // A different entry for each key, so the recorded list shows which key opened what.
    const QList<std::pair<int, Qt::Key>> keys{{3, Qt::Key_Space}, {4, Qt::Key_Return}, {6, Qt::Key_Enter}};
    for (const auto& [index, key] : keys) {
        items[index]->setFocus();
        QTest::keyClick(items[index], key);
    }
    // A letter opens nothing, so 7 must be missing from the result.
    QTest::keyClick(items[7], Qt::Key_A);
    // The extra parentheses keep the macro from splitting the list at its commas.
    EXPECT_EQ(w.selected, (QList<int>{3, 4, 6}));
}

TEST(SideBarLayout, TheToggleStoresTheChoiceAndTheWidthFollows) {
    PreferenceStore::instance().clear();
    SidebarWindow w({1400, 800});
    // Waits for the first layout to settle, as the arrangement checks below assume full width.
    ASSERT_TRUE(w.settledAt(SideBarLayout::expandedWidth));
    EXPECT_TRUE(w.sidebar->header()->isWideArrangement());
    EXPECT_TRUE(w.sidebar->footer()->isWideArrangement());

    SidebarToggleButton* toggle = w.sidebar->header()->toggleButton();
    ASSERT_TRUE(toggle->isVisible());
    QTest::mouseClick(toggle, Qt::LeftButton);
    // The choice is saved during the click itself, while the width is waited for afterwards.
    EXPECT_EQ(stored(), false);
    ASSERT_TRUE(w.settledAt(SideBarLayout::collapsedWidth));
    EXPECT_FALSE(w.sidebar->header()->isWideArrangement());
    EXPECT_FALSE(w.sidebar->navigation()->items()[0]->isExpanded());
    // Once collapsed, the entry offers its name as a tooltip.
    EXPECT_EQ(w.sidebar->navigation()->items()[0]->toolTip(), QStringLiteral("Dashboard"));
    EXPECT_EQ(toggle->toolTip(), trKey("nav.expandSidebar"));

    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(stored(), true);
    ASSERT_TRUE(w.settledAt(SideBarLayout::expandedWidth));
}

TEST(SideBarLayout, ACompactWindowCollapsesWithoutStoringAndWideningRestores) {
    PreferenceStore::instance().clear();
    // One pixel under the 1280 limit, so the sidebar collapses on its own. The toggle is hidden as
    // well, leaving no button to expand it in a narrow window.
    SidebarWindow w({1279, 800});
    ASSERT_TRUE(w.settledAt(SideBarLayout::collapsedWidth));
    EXPECT_FALSE(w.cubit->state().isExpanded);
    EXPECT_FALSE(w.sidebar->header()->toggleButton()->isVisible());
    EXPECT_FALSE(stored().has_value());

    w.resize({1280, 800});
    ASSERT_TRUE(w.settledAt(SideBarLayout::expandedWidth));
    EXPECT_TRUE(w.sidebar->header()->toggleButton()->isVisible());
    // Still nothing saved after going both ways, so the return to full width came from the default
    // and not from a stored value.
    EXPECT_FALSE(stored().has_value());
}

// The administrator lock can be closed again without restarting, expanded or collapsed.
TEST(SideBarLayout, TheLockButtonShowsWhileUnlockedAndLocks) {
    PreferenceStore::instance().clear();
    serviceLocator().reset();
    auto notifier = std::make_shared<AdminSessionUnlockNotifier>();
    // Registered before any window is built, so that the sidebar's footer can find it.
    serviceLocator().registerInstance<AdminSessionUnlockNotifier>(notifier);
    // The first size is expanded and the second, under 1280, collapsed. Both passes share one
    // notifier, and the second can start locked because the first ends by locking it.
    for (QSize size : {QSize(1400, 800), QSize(1000, 700)}) {
        SCOPED_TRACE(size.width());
        SidebarWindow w(size);
        AppIconButton* lock = w.sidebar->footer()->lockButton();
        TestEnv::flushEvents();
        EXPECT_FALSE(lock->isVisible());
        notifier->unlock();
        // Fatal, since clicking a hidden button would say nothing about locking.
        ASSERT_TRUE(TestEnv::waitFor([&] { return lock->isVisible(); }));
        EXPECT_EQ(lock->toolTip(), trKey("nav.lock"));
        QTest::mouseClick(lock, Qt::LeftButton);
        // The session is locked as soon as the click returns; the button's hiding is checked after
        // events have run.
        EXPECT_FALSE(notifier->unlocked());
        TestEnv::flushEvents();
        EXPECT_FALSE(lock->isVisible());
        // Locking must not be mistaken for signing out, which has its own button in the same
        // footer.
        EXPECT_EQ(w.signOuts, 0);
    }
    // Removes the notifier so that later tests don't find it in the shared locator.
    serviceLocator().reset();
}
