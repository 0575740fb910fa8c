#include "core/storage/app_paths_service.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void write(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class AppPathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("LOCALAPPDATA", QFile::encodeName(base.path()));
        paths.setExecutableFolderForTesting(exe.path());
    }
    void TearDown() override { qputenv("LOCALAPPDATA", QFile::encodeName(TestEnv::root() + "/localappdata")); }

    QString legacy(const QString& rel) const { return exe.filePath(rel); }
    QString data(const QString& rel) const { return base.filePath(QStringLiteral("Ambrel/") + rel); }
    void migrate() {
        paths.init();
        TestEnv::wait(paths.migrateLegacyDataIfPresent());
    }

    QTemporaryDir base;
    QTemporaryDir exe;
    AppPathsService paths;
};

}  // namespace

TEST_F(AppPathsTest, InitCreatesTheFoldersInUseAndAccessorsRefuseBeforeIt) {
    try {
        (void)paths.imagesDir();
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "AppPathsService.imagesDir read before init().");
    }
    migrate();  // no legacy folders: nothing but the five folders
    for (const char* folder : {"Database", "Logs", "Cache", "Profiles", "Images"})
        EXPECT_TRUE(QFileInfo(data(QString::fromLatin1(folder))).isDir()) << folder;
    // Backups go beside the database: no empty folder that looks like where they are.
    EXPECT_FALSE(QFileInfo::exists(data(QStringLiteral("Backups"))));
    EXPECT_EQ(paths.backupsDir(), data(QStringLiteral("Backups")));
    EXPECT_EQ(QDir(data(QStringLiteral("Database"))).entryList(QDir::Files).size(), 0);
    EXPECT_EQ(paths.databaseDir(), data(QStringLiteral("Database")));
}

TEST_F(AppPathsTest, EmptyLocalAppDataFallsBackToThePlatformFolder) {
    qputenv("LOCALAPPDATA", "");
    EXPECT_EQ(AppPathsService::baseFolder(), qEnvironmentVariable("XDG_DATA_HOME"));
}

TEST_F(AppPathsTest, CopiesLegacyDataOnceWithoutOverwriting) {
    write(legacy("data/inventory.db"), "legacy-db");
    write(legacy("data/inventory.db-wal"), "legacy-wal");
    write(legacy("data/inventory.db.old"), "second copy");
    write(legacy("data/notes.txt"), "notes");
    write(legacy("data/images/a.png"), "png");
    write(legacy("personal/usersBox.hive"), "box");
    write(legacy("personal/sub/deep.txt"), "deep");
    migrate();

    EXPECT_EQ(read(data("Database/inventory.db")), "legacy-db");
    EXPECT_EQ(read(data("Database/inventory.db-wal")), "legacy-wal");
    EXPECT_EQ(read(data("Cache/notes.txt")), "notes");
    EXPECT_FALSE(QFile::exists(data("Cache/inventory.db.old")));
    EXPECT_FALSE(QFile::exists(data("Database/inventory.db.old")));
    EXPECT_EQ(read(data("Images/a.png")), "png");
    EXPECT_EQ(read(data("Profiles/usersBox.hive")), "box");
    EXPECT_FALSE(QFile::exists(data("Profiles/deep.txt")));
    EXPECT_TRUE(QFile::exists(legacy("data/inventory.db")));  // never moved

    // A later start finds everything in place: the newer legacy file does not overwrite.
    write(legacy("data/inventory.db"), "newer legacy");
    migrate();
    EXPECT_EQ(read(data("Database/inventory.db")), "legacy-db");

    // A deleted database comes back from the legacy folder.
    QFile::remove(data("Database/inventory.db"));
    migrate();
    EXPECT_EQ(read(data("Database/inventory.db")), "newer legacy");
}

TEST_F(AppPathsTest, CompanionFilesNeverJoinADatabaseTheyWereNotWrittenWith) {
    write(data("Database/inventory.db"), "current");
    write(legacy("data/inventory.db"), "legacy-db");
    write(legacy("data/inventory.db-journal"), "legacy-journal");
    migrate();
    EXPECT_EQ(read(data("Database/inventory.db")), "current");
    EXPECT_FALSE(QFile::exists(data("Database/inventory.db-journal")));
}

// A build tree keeps its assets beside the program, an installed tree in ../share/ambrel.
TEST(AppPathsAssets, TheAssetsFolderIsTheOneThatExistsBesideOrInstalled) {
    struct Case {
        const char* what;
        bool beside;
        bool installed;
        const char* expected;
    };
    const Case cases[] = {
        {"build tree", true, false, "usr/bin/assets"},
        {"installed tree", false, true, "usr/share/ambrel"},
        {"both: the build tree's own copy wins", true, true, "usr/bin/assets"},
        {"neither: where a build tree would have it", false, false, "usr/bin/assets"},
    };
    for (const Case& c : cases) {
        QTemporaryDir tree;
        const QDir root(tree.path());
        root.mkpath(QStringLiteral("usr/bin"));
        if (c.beside) root.mkpath(QStringLiteral("usr/bin/assets"));
        if (c.installed) root.mkpath(QStringLiteral("usr/share/ambrel"));
        EXPECT_EQ(AppPathsService::assetsFolderOf(root.filePath(QStringLiteral("usr/bin"))),
                  root.filePath(QString::fromLatin1(c.expected)))
            << c.what;
    }
}
