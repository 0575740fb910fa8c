#include "core/storage/preference_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(PreferenceStore, KeepsStringsAndBooleansAcrossInstances) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sub/preferences.json"));
    {
        PreferenceStore store(path);
        EXPECT_TRUE(store.setString(QStringLiteral("a"), QStringLiteral("ä text")));
        EXPECT_TRUE(store.setBool(QStringLiteral("b"), true));
        EXPECT_FALSE(store.getBool(QStringLiteral("a")).has_value());  // wrong kind reads as absent
    }
    PreferenceStore reread(path);
    EXPECT_EQ(reread.getString(QStringLiteral("a")), QStringLiteral("ä text"));
    EXPECT_EQ(reread.getBool(QStringLiteral("b")), true);
    reread.remove(QStringLiteral("a"));
    EXPECT_FALSE(PreferenceStore(path).contains(QStringLiteral("a")));
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
}

TEST(PreferenceStore, ADamagedFileReadsAsEmpty) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{not json");
    f.close();
    PreferenceStore store(path);
    EXPECT_FALSE(store.contains(QStringLiteral("x")));
    EXPECT_TRUE(store.setBool(QStringLiteral("x"), false));
    EXPECT_EQ(PreferenceStore(path).getBool(QStringLiteral("x")), false);
}

// The folder, new or left by an earlier build, is the owner's alone.
TEST(PreferenceStore, ItsFolderIsOwnerOnly) {
    QTemporaryDir dir;
    constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                                 QFileDevice::ReadOther | QFileDevice::ExeOther |
                                                 QFileDevice::WriteGroup | QFileDevice::WriteOther;
    const QString fresh = dir.filePath(QStringLiteral("fresh/Ambrel"));
    EXPECT_TRUE(PreferenceStore(fresh + QStringLiteral("/preferences.json")).setBool(QStringLiteral("x"), true));
    EXPECT_EQ(QFile::permissions(fresh) & kOthers, QFileDevice::Permissions());

    const QString earlier = dir.filePath(QStringLiteral("earlier/Ambrel"));
    ASSERT_TRUE(QDir().mkpath(earlier));
    ASSERT_TRUE(QFile::setPermissions(
        earlier, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                     QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther));
    EXPECT_TRUE(PreferenceStore(earlier + QStringLiteral("/preferences.json")).setBool(QStringLiteral("x"), true));
    EXPECT_EQ(QFile::permissions(earlier) & kOthers, QFileDevice::Permissions());
    EXPECT_NE(QFile::permissions(earlier) & QFileDevice::ExeOwner, QFileDevice::Permissions());
}
