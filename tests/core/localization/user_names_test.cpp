#include "core/localization/user_names.h"
#include "core/localization/localization.h"
#include "core/services/cashier/cashier.h"

#include <gtest/gtest.h>

namespace {

class UserNamesTest : public ::testing::Test {
protected:
    void TearDown() override { Localization::instance().setLocale(QStringLiteral("en")); }
};

// The default user keeps its stored name on every till; people read it as the shop's owner, in
// the words the sidebar uses.
TEST_F(UserNamesTest, TheDefaultUserIsShownAsTheShopOwnerInEachLanguage) {
    struct Case {
        QString stored;
        QString english;
        QString arabic;
    };
    const Case cases[] = {
        {QStringLiteral("Admin"), QStringLiteral("Shop owner"), QStringLiteral("صاحب المتجر")},
        {QStringLiteral("  Admin "), QStringLiteral("Shop owner"), QStringLiteral("صاحب المتجر")},
        {QString(), QStringLiteral("Shop owner"), QStringLiteral("صاحب المتجر")},
        {QStringLiteral("admin"), QStringLiteral("admin"), QStringLiteral("admin")},  // a person's own name
        {QStringLiteral("Mona Adel"), QStringLiteral("Mona Adel"), QStringLiteral("Mona Adel")},
        {QStringLiteral("سارة"), QStringLiteral("سارة"), QStringLiteral("سارة")},
    };
    for (const Case& c : cases) {
        Localization::instance().setLocale(QStringLiteral("en"));
        EXPECT_EQ(UserNames::shown(c.stored), c.english) << c.stored.toStdString();
        EXPECT_EQ(Cashier::shown(c.stored), c.english);
        Localization::instance().setLocale(QStringLiteral("ar"));
        EXPECT_EQ(UserNames::shown(c.stored), c.arabic) << c.stored.toStdString();
    }
    // The same words as the sidebar's, in both languages.
    EXPECT_EQ(UserNames::shown(QStringLiteral("Admin")), trKey("nav.defaultUserName"));
    Localization::instance().setLocale(QStringLiteral("en"));
    EXPECT_EQ(UserNames::shown(QStringLiteral("Admin")), trKey("nav.defaultUserName"));
    // The stored name itself stays the one older rows and other tills hold.
    EXPECT_STREQ(UserNames::kDefaultStored, "Admin");
    EXPECT_STREQ(Cashier::kDefaultName, "Admin");
}

}  // namespace
