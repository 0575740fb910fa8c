#include "core/storage/preference_store.h"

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
