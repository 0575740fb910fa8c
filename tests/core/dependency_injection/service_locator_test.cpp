#include "core/dependency_injection/service_locator.h"

#include <gtest/gtest.h>

namespace {
struct Repo {
    int id;
};
struct Holder {
    std::shared_ptr<Repo> repo;
};
}  // namespace

TEST(ServiceLocator, KindsResolveAsRegistered) {
    ServiceLocator sl;
    int built = 0;
    sl.registerLazySingleton<Repo>([&] { return std::make_shared<Repo>(Repo{++built}); });
    sl.registerFactory<Holder>([&] { return std::make_shared<Holder>(Holder{sl.get<Repo>()}); });

    EXPECT_EQ(built, 0);  // lazy
    auto a = sl.get<Holder>();
    auto b = sl.get<Holder>();
    EXPECT_NE(a, b);              // factory: a new one each time
    EXPECT_EQ(a->repo, b->repo);  // singleton: the same one
    EXPECT_EQ(built, 1);

    auto instance = std::make_shared<int>(42);
    sl.registerInstance<int>(instance);
    EXPECT_EQ(sl.get<int>(), instance);
}

TEST(ServiceLocator, UnknownTypeThrowsAndDoubleRegistrationIsRefused) {
    ServiceLocator sl;
    EXPECT_FALSE(sl.isRegistered<Repo>());
    EXPECT_THROW(sl.get<Repo>(), std::logic_error);
    sl.registerInstance<Repo>(std::make_shared<Repo>(Repo{1}));
    EXPECT_TRUE(sl.isRegistered<Repo>());
    EXPECT_THROW(sl.registerInstance<Repo>(std::make_shared<Repo>(Repo{2})), std::logic_error);
}
