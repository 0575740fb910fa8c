/*
 * Checks when the sidebar's expanded state is saved and when it only changes for the moment. A
 * user's toggle or expand writes the preference, while the override for compact windows changes
 * the state alone. Each test clears the shared store first, since its contents outlast a cubit.
 */
#include "core/widgets/sidebar/sidebar_cubit.h"
#include "core/storage/preference_store.h"
#include "core/widgets/sidebar/sidebar_preference_service.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

namespace {
std::unique_ptr<SidebarCubit> makeCubit() {
    return std::make_unique<SidebarCubit>(std::make_shared<SidebarPreferenceService>());
}
// Empty when nothing was saved, which differs from a saved false: comparing an empty result with
// false fails.
std::optional<bool> stored() { return PreferenceStore::instance().getBool(QStringLiteral("sidebar_expanded")); }
}  // namespace

TEST(SidebarCubit, StartsFromTheStoredChoiceAndStoresToggles) {
    PreferenceStore::instance().clear();
    auto fresh = makeCubit();
    EXPECT_TRUE(fresh->state().isExpanded);
    fresh->toggle();
    EXPECT_FALSE(fresh->state().isExpanded);
    EXPECT_EQ(stored(), false);

    auto next = makeCubit();  // the next run
    EXPECT_FALSE(next->state().isExpanded);
    next->expand();
    EXPECT_EQ(stored(), true);
}

TEST(SidebarCubit, CompactWindowsCollapseWithoutStoring) {
    PreferenceStore::instance().clear();
    auto cubit = makeCubit();
    int emissions = 0;
    QObject::connect(cubit.get(), &CubitBase::stateChanged, [&] { ++emissions; });
    cubit->applyResponsiveOverride(true);
    EXPECT_FALSE(cubit->state().isExpanded);
    EXPECT_FALSE(stored().has_value());
    cubit->applyResponsiveOverride(true);  // nothing more
    cubit->applyResponsiveOverride(false);
    EXPECT_TRUE(cubit->state().isExpanded);
    // One emission for the collapse and one for the return; repeating an override emits nothing.
    EXPECT_EQ(emissions, 2);
    cubit->applyResponsiveOverride(false);
    EXPECT_EQ(emissions, 2);
}

// Lifting the override goes back to the saved choice, here collapsed, rather than always
// expanding.
TEST(SidebarCubit, AStoredCollapseReadUnderAnOverrideStaysCollapsedWhenWidened) {
    PreferenceStore::instance().clear();
    PreferenceStore::instance().setBool(QStringLiteral("sidebar_expanded"), false);
    SidebarCubit cubit(std::make_shared<SidebarPreferenceService>());
    cubit.applyResponsiveOverride(true);
    cubit.applyResponsiveOverride(false);
    EXPECT_FALSE(cubit.state().isExpanded);
}
