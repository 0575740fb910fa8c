/*
 * Checks how the guard judges the live database file, which copy it offers in its place, what a
 * restore leaves on the disk, which leftovers it clears and the file mode it sets. Each test has
 * its own temporary folder, with the live file at the top and subfolders for backups and cache. It
 * plants real databases or raw bytes there, calls a guard, then compares the finding or the files
 * left behind.
 */
#include "features/backup/data/services/live_database_guard.h"
#include "core/database/database_service.h"
#include "support/test_env.h"

#include <SQLiteCpp/Database.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

using State = LiveDatabaseFinding::State;

class LiveDatabaseGuardTest : public ::testing::Test {
protected:
    // The write helper opens files but makes no folders, so both must exist before a test plants
    // anything in them.
    void SetUp() override {
        QDir().mkpath(backups());
        QDir().mkpath(cache());
    }

    QString live() const { return dir.filePath(QStringLiteral("inventory.db")); }
    QString backups() const { return dir.filePath(QStringLiteral("backups")); }
    QString cache() const { return dir.filePath(QStringLiteral("cache")); }
    QString at(const QString& name) const { return dir.filePath(name); }

    // Builds a new guard at each call, so a test that changes the files between two calls gets an
    // answer from a guard that has not seen the earlier ones.
    LiveDatabaseGuard guard() const { return LiveDatabaseGuard(live(), {backups()}, cache()); }

    // A whole shop file holding one category of that name.
    static void makeShop(const QString& path, const std::string& category, int fillerRows = 0) {
        DatabaseService service;
        TestEnv::wait(service.openFile(path));
        TestEnv::wait(service.run([category, fillerRows](SQLite::Database& db) {
            db.exec("INSERT INTO categories (name) VALUES ('" + category + "')");
            // The recursive query counts from 1 to fillerRows, one random 4000-byte blob each: 100
            // rows make about 400 kB, enough for a file cut in half to lose many pages.
            if (fillerRows > 0) {
                db.exec("CREATE TABLE filler (payload BLOB)");
                db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                        std::to_string(fillerRows) + ") INSERT INTO filler SELECT randomblob(4000) FROM n");
            }
        }));
        // Callers read or pack the file's bytes right afterwards, so the connection must be closed
        // by then.
        TestEnv::wait(service.close());
    }

    // Joins all the names with commas, so a match with a single name also proves that no other
    // category is there.
    static std::string categoryOf(const QString& path) {
        SQLite::Database db(QFile::encodeName(path).toStdString(), SQLite::OPEN_READONLY);
        return db.execAndGet("SELECT group_concat(name) FROM categories").getString();
    }

    // Replaces whatever the file held. A failed ASSERT_TRUE leaves only this function, and the
    // calling test goes on. The file closes on return, so the bytes are there for the next reader.
    static void write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // The mask drops the file type bits, so a regular file's 0100600 reads as 0600. A file that
    // cannot be examined gives -1, which equals no real mode.
    static int modeOf(const QString& path) {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
    }

    QTemporaryDir dir;
};

TEST_F(LiveDatabaseGuardTest, TellsAWholeFileFromAMissingEmptyOrDamagedOne) {
    const QString whole = at(QStringLiteral("whole.db"));
    makeShop(whole, "Tools", 100);
    QFile source(whole);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();

    const struct {
        const char* what;
        std::optional<QByteArray> content;  // none: no file
        State state;
    } cases[] = {
        {"missing", std::nullopt, State::missing},
        {"empty", QByteArray(), State::empty},
        {"text", QByteArray("not a database at all"), State::unreadable},
        {"cut short", bytes.left(bytes.size() / 2), State::unreadable},
        {"header only", bytes.left(100), State::unreadable},
        {"whole", bytes, State::healthy},
    };
    // "cut short" and "header only" both keep the whole 100-byte SQLite header, so telling them
    // from a healthy file takes more than a look at the header.
    for (const auto& c : cases) {
        QFile::remove(live());
        if (c.content) write(live(), *c.content);
        EXPECT_EQ(guard().inspect().state, c.state) << c.what;
    }
}

TEST_F(LiveDatabaseGuardTest, OffersTheSafetyCopyForADamagedFileAndTheNewestBackupForAMissingOne) {
    makeShop(at(QStringLiteral("inventory_backup_20250101_000000_pre_restore.db")), "Safety");
    makeShop(QDir(backups()).filePath(QStringLiteral("inventory_backup_20250102_000000.db")), "Backup");
    // Newer, but not usable: passed over.
    write(QDir(backups()).filePath(QStringLiteral("inventory_backup_20250103_000000.db")), QByteArray());
    write(QDir(backups()).filePath(QStringLiteral("inventory_backup_20250104_000000.db.gz")), QByteArray("junk"));

    // Starts as a SQLite file does, but the header fields after the opening text are all zero.
    write(live(), QByteArray("SQLite format 3") + QByteArray(200, '\0'));
    LiveDatabaseFinding damaged = guard().inspect();
    EXPECT_EQ(damaged.state, State::unreadable);
    // The safety copy wins here although the backup in the other folder is a day newer.
    EXPECT_EQ(QFileInfo(damaged.offeredCopy).fileName(),
              QStringLiteral("inventory_backup_20250101_000000_pre_restore.db"));
    EXPECT_TRUE(damaged.offeredIsSafetyCopy);
    // The time comes from the stamp in the name, 20250101_000000; the file itself was written
    // during this test.
    EXPECT_EQ(damaged.offeredTime, QDateTime(QDate(2025, 1, 1), QTime(0, 0)));

    // The same copies are on the disk as before; only the live file's state changed, and with it
    // the choice. Of the three backups, the two newer ones are unusable, so that of 2 January is
    // offered.
    write(live(), QByteArray());
    const LiveDatabaseFinding empty = guard().inspect();
    EXPECT_EQ(empty.state, State::empty);
    EXPECT_EQ(QFileInfo(empty.offeredCopy).fileName(), QStringLiteral("inventory_backup_20250102_000000.db"));
    EXPECT_FALSE(empty.offeredIsSafetyCopy);

    QFile::remove(QDir(backups()).filePath(QStringLiteral("inventory_backup_20250102_000000.db")));
    QFile::remove(live());
    const LiveDatabaseFinding missing = guard().inspect();
    EXPECT_EQ(missing.state, State::missing);
    EXPECT_TRUE(missing.offeredIsSafetyCopy);  // no backup left: the safety copy

    // The two unusable backups are still in their folder, and an empty path is expected rather
    // than either of them.
    QFile::remove(at(QStringLiteral("inventory_backup_20250101_000000_pre_restore.db")));
    EXPECT_TRUE(guard().inspect().offeredCopy.isEmpty());
}

TEST_F(LiveDatabaseGuardTest, ARestoreKeepsTheDamagedFileAndItsJournalAside) {
    const QString packed = QDir(backups()).filePath(QStringLiteral("inventory_backup_20250102_000000.db.gz"));
    makeShop(at(QStringLiteral("saved.db")), "Saved");
    BackupFileService().compressFile(at(QStringLiteral("saved.db")), packed);
    write(live(), QByteArray("damaged beyond repair"));
    // SQLite finds a journal by the database's name, so one left here would be taken for the
    // restored file's own.
    write(live() + QStringLiteral("-journal"), QByteArray("its journal"));

    guard().restore(packed);
    EXPECT_EQ(categoryOf(live()), "Saved");
    EXPECT_EQ(modeOf(live()), 0600);
    EXPECT_FALSE(QFile::exists(live() + QStringLiteral("-journal")));
    const QStringList kept =
        QDir(dir.path()).entryList({QStringLiteral("inventory_damaged_*")}, QDir::Files, QDir::Name);
    // Sorted by name, the database comes before its journal, whose name is the longer one. An
    // ASSERT, because the lines below index both.
    ASSERT_EQ(kept.size(), 2) << kept.join(u' ').toStdString();
    EXPECT_TRUE(kept.at(1).endsWith(QLatin1String(".db-journal")));
    QFile damaged(at(kept.at(0)));
    ASSERT_TRUE(damaged.open(QIODevice::ReadOnly));
    EXPECT_EQ(damaged.readAll(), QByteArray("damaged beyond repair"));
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.ambrel-tmp*")}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(LiveDatabaseGuardTest, OnlyTemporaryFilesAreRemovedAtStart) {
    const QStringList temporaries{
        at(QStringLiteral("inventory.db.restore.ambrel-tmp")),
        at(QStringLiteral("inventory_backup_20250101_000000_pre_restore.db.write.ambrel-tmp")),
        at(QStringLiteral("inventory.db.restore_tmp")),
        QDir(backups()).filePath(QStringLiteral("inventory_backup_20250101_000000.db.gz.snapshot.ambrel-tmp")),
        QDir(backups()).filePath(QStringLiteral("inventory_backup_20250101_000000.db.gz.snapshot_tmp")),
        QDir(backups()).filePath(QStringLiteral("inventory_backup_20250101_000000.db.gz.snapshot_tmp-journal")),
        QDir(backups()).filePath(QStringLiteral(".write_check_1733000000000000")),
        QDir(cache()).filePath(QStringLiteral("shop.db.gz.validate_1.ambrel-tmp")),
    };
    // Near misses: notes.tmp has a common temporary ending, and holiday.restore_tmp ends like a
    // file that must go, so the ending alone does not decide.
    const QStringList kept{
        live(),
        at(QStringLiteral("notes.tmp")),
        at(QStringLiteral("inventory_backup_20250101_000000_pre_restore.db")),
        QDir(backups()).filePath(QStringLiteral("inventory_backup_20250101_000000.db.gz")),
        QDir(backups()).filePath(QStringLiteral("holiday.restore_tmp")),
    };
    // The live file holds one meaningless byte too, and must be kept even though it is no
    // database.
    for (const QString& file : temporaries + kept) write(file, QByteArray("x"));
    guard().removeStaleTemporaries();
    for (const QString& file : temporaries) EXPECT_FALSE(QFile::exists(file)) << file.toStdString();
    for (const QString& file : kept) EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
}

TEST_F(LiveDatabaseGuardTest, TheLiveFileIsOwnerOnly) {
    // No live file exists yet, so this call has to create it, empty and already with the narrow
    // mode.
    guard().protectLiveFile();
    EXPECT_EQ(modeOf(live()), 0600);
    EXPECT_EQ(QFileInfo(live()).size(), 0);
    // Widens the mode to 0644, so the second call has to narrow a file that already exists.
    ASSERT_TRUE(QFile::setPermissions(
        live(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    guard().protectLiveFile();
    EXPECT_EQ(modeOf(live()), 0600);
}

}  // namespace
