#include "features/shop_server/data/services/shop_server_link.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using shop_server::ShopServerLink;
using shop_server::ShopServerLinkStore;

// The link, password included, comes back as saved from a file only its owner can read;
// forgetting it removes the file.
TEST(ShopServerLinkStore, KeepsTheLinkOwnerOnlyAndForgetsIt) {
    QTemporaryDir dir;
    const ShopServerLinkStore store(dir.filePath(QStringLiteral("data/shop-server.json")));
    EXPECT_FALSE(store.load().has_value());
    ShopServerLink link;
    link.address = {QStringLiteral("shop.local"),         5433,
                    QStringLiteral("ambrel_shop"),        QStringLiteral("ambrel_till"),
                    QStringLiteral("p\u00e4ss \"word\""), true};
    link.tillCode = QStringLiteral("T2");
    ASSERT_TRUE(store.save(link));
    EXPECT_EQ(store.load(), link);
    EXPECT_EQ(QFile::permissions(store.path()) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    QFile broken(store.path());
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("{\"host\":");
    broken.close();
    EXPECT_FALSE(store.load().has_value());
    EXPECT_TRUE(store.forget());
    EXPECT_FALSE(QFile::exists(store.path()));
}

TEST(ShopServerLinkStore, TillCodesAreShortLettersAndDigits) {
    for (const char* good : {"T1", "BAR2", "A", "12345678"})
        EXPECT_TRUE(shop_server::isValidTillCode(QString::fromLatin1(good))) << good;
    for (const char* bad : {"", "T 1", "T-1", "123456789", "T1'--"})
        EXPECT_FALSE(shop_server::isValidTillCode(QString::fromLatin1(bad))) << bad;
}
