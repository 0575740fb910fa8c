#include "features/shop_server/data/services/shop_server_link.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using shop_server::ShopServerLink;
using shop_server::ShopServerLinkStore;

namespace {

QStringList pinnedFiles(const QTemporaryDir& dir) {
    return QDir(dir.filePath(QStringLiteral("data")))
        .entryList({QStringLiteral("shop-server-certificate-*")}, QDir::Files);
}

}  // namespace

// A link kept before certificates were checked loads as trusting none; a pinned certificate is
// kept owner-only beside the link, comes back with it, is replaced when another is pinned and
// goes when the link is forgotten. The shop's CA file is the shop's: it is never removed.
TEST(ShopServerLinkStore, KeepsThePinnedCertificateBesideTheLinkAndNoOther) {
    QTemporaryDir dir;
    const ShopServerLinkStore store(dir.filePath(QStringLiteral("data/shop-server.json")));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("data"))));
    {
        QFile older(store.path());
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write(R"({"host": "shop.local", "port": 5432, "database": "ambrel_shop", "user": "ambrel_till",
                       "password": "secret", "require_tls": true, "till_code": "T2"})");
    }
    auto link = store.load();
    ASSERT_TRUE(link.has_value());
    EXPECT_TRUE(link->address.requireTls);
    EXPECT_TRUE(link->address.trustedCertificates.isEmpty());
    EXPECT_FALSE(link->address.verifyHostName);
    EXPECT_TRUE(link->fingerprint.isEmpty());

    const QString first = store.keepCertificate("-----BEGIN CERTIFICATE-----\nfirst\n", QStringLiteral("AB:CD:01"));
    EXPECT_EQ(QFileInfo(first).absolutePath(), QFileInfo(store.path()).absolutePath());
    EXPECT_EQ(QFile::permissions(first) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    link->address.trustedCertificates = first;
    link->fingerprint = QStringLiteral("AB:CD:01");
    ASSERT_TRUE(store.save(*link));
    EXPECT_EQ(store.load(), link);

    // A certificate confirmed for a join that did not happen stays beside the one in use
    // until a link is saved.
    const QString second = store.keepCertificate("-----BEGIN CERTIFICATE-----\nsecond\n", QStringLiteral("EF:01"));
    EXPECT_NE(second, first);
    EXPECT_EQ(pinnedFiles(dir).size(), 2);
    link->address.trustedCertificates = second;
    link->fingerprint = QStringLiteral("EF:01");
    ASSERT_TRUE(store.save(*link));
    EXPECT_EQ(pinnedFiles(dir), QStringList{QFileInfo(second).fileName()});

    const QString authority = dir.filePath(QStringLiteral("data/shop-ca.pem"));
    {
        QFile file(authority);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("-----BEGIN CERTIFICATE-----\nca\n");
    }
    link->address.trustedCertificates = authority;
    link->address.verifyHostName = true;
    link->fingerprint.clear();
    ASSERT_TRUE(store.save(*link));
    EXPECT_EQ(store.load(), link);
    EXPECT_TRUE(pinnedFiles(dir).isEmpty());
    EXPECT_TRUE(store.forget());
    EXPECT_FALSE(QFile::exists(store.path()));
    EXPECT_TRUE(QFile::exists(authority));
}
