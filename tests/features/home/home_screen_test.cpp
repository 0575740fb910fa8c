#include "features/home/presentation/screens/home_screen.h"
#include "core/dependency_injection/service_locator.h"
#include "core/navigation/home_cubit.h"
#include "core/storage/preference_store.h"
#include "core/widgets/sidebar/side_bar_layout.h"
#include "core/widgets/sidebar/sidebar_cubit.h"
#include "core/widgets/sidebar/sidebar_navigation.h"
#include "core/widgets/sidebar/sidebar_navigation_item.h"
#include "core/widgets/sidebar/sidebar_preference_service.h"
#include "features/home/presentation/widgets/destination_placeholder.h"
#include "features/home/presentation/widgets/home_shell.h"
#include "support/test_env.h"

#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {
void registerSidebar() {
    serviceLocator().reset();
    serviceLocator().registerInstance<SidebarPreferenceService>(std::make_shared<SidebarPreferenceService>());
    serviceLocator().registerLazySingleton<SidebarCubit>(
        [] { return std::make_shared<SidebarCubit>(serviceLocator().get<SidebarPreferenceService>()); });
}
}  // namespace

TEST(HomeScreen, MountsOnlyTheSelectedDestination) {
    registerSidebar();
    HomeShell shell;
    shell.resize(1400, 800);
    shell.show();
    HomeScreen* screen = shell.screen();
    EXPECT_TRUE(TestEnv::readDebugLog().contains(QStringLiteral("HomeScreen build")));
    EXPECT_EQ(screen->currentIndex(), 0);
    EXPECT_EQ(shell.findChildren<DestinationPlaceholder*>().size(), 1);
    auto* dashboard = qobject_cast<DestinationPlaceholder*>(screen->currentScreen());
    ASSERT_NE(dashboard, nullptr);
    EXPECT_EQ(dashboard->titleKey(), QStringLiteral("nav.dashboard"));

    // A sidebar entry goes through the HomeCubit.
    QTest::mouseClick(screen->sidebar()->navigation()->items()[3], Qt::LeftButton);
    EXPECT_EQ(shell.homeCubit()->state().index, 3);
    EXPECT_EQ(screen->currentIndex(), 3);
    QCoreApplication::processEvents();
    EXPECT_EQ(shell.findChildren<DestinationPlaceholder*>().size(), 1);
    EXPECT_TRUE(screen->sidebar()->navigation()->items()[3]->isSelected());

    // The same index again keeps the mounted screen.
    QPointer<QWidget> suppliers = screen->currentScreen();
    shell.homeCubit()->clearAction();
    EXPECT_EQ(screen->currentScreen(), suppliers.data());
    shell.homeCubit()->openProductsForCreate();
    EXPECT_TRUE(suppliers.isNull());
    EXPECT_EQ(qobject_cast<DestinationPlaceholder*>(screen->currentScreen())->titleKey(),
              QStringLiteral("nav.products"));
    EXPECT_TRUE(screen->sidebar()->navigation()->items()[1]->isSelected());
}

TEST(HomeScreen, EachShowingStartsOnTheDashboardAndClosesItsCubit) {
    registerSidebar();
    std::shared_ptr<HomeCubit> first;
    {
        HomeShell shell;
        first = shell.homeCubit();
        first->openNewSale();
    }
    EXPECT_TRUE(first->isClosed());
    HomeShell again;
    EXPECT_EQ(again.homeCubit()->state().index, 0);
    EXPECT_EQ(again.homeCubit()->state().action, PageAction::none);
    // The sidebar state is the process's one instance, shared by every showing.
    EXPECT_EQ(serviceLocator().get<SidebarCubit>().get(), serviceLocator().get<SidebarCubit>().get());
}
