#include "box_layout.h"
#include "core/storage/box.h"
#include "core/storage/box_frame_codec.h"
#include "core/storage/box_store.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

TEST(BoxFrameCodec, ChecksumIsZlibCrc32) {
    EXPECT_EQ(BoxFrameCodec::crc32("123456789"), 0xCBF43926u);
    // Reference value from zlib for the frame of User("Ali", "/p/Ali_1.png", 1700000000000).
    EXPECT_EQ(BoxFrameCodec::crc32(userFrameBody(0, "Ali", "/p/Ali_1.png", 1700000000000.0)), 0x8a9b2f93u);
}

TEST(BoxStore, TextKeysFlagsAndTextsAreWrittenInOneAtomicWrite) {
    QTemporaryDir dir;
    BoxStore store;
    store.setHome(dir.path());
    // Two opens in flight, then two more once it is open: always the one box.
    auto first = store.openBox("Admin_Auth");
    auto second = store.openBox("admin_auth");
    auto box = TestEnv::wait(std::move(first));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(TestEnv::wait(std::move(second)), box);
    EXPECT_EQ(TestEnv::wait(store.openBox("admin_auth")), box);
    EXPECT_EQ(TestEnv::wait(store.openBox("admin_auth")), box);

    std::vector<std::pair<BoxKey, BoxValue>> entries;
    entries.emplace_back(QString("password_hash"), QString("ab"));
    entries.emplace_back(QString("pending_sync"), true);
    TestEnv::wait(box->putAll(std::move(entries)));

    BoxLayout hash;
    hash.u32(4 + 1 + 1 + 13 + 1 + 4 + 2 + 4).u8(1).u8(13);
    hash.bytes.append("password_hash");
    hash.text("ab");
    BoxLayout flag;
    flag.u32(4 + 1 + 1 + 12 + 1 + 1 + 4).u8(1).u8(12);
    flag.bytes.append("pending_sync");
    flag.u8(3).u8(1);
    const QByteArray expected = withChecksum(hash.bytes, BoxFrameCodec::crc32(hash.bytes)) +
                                withChecksum(flag.bytes, BoxFrameCodec::crc32(flag.bytes));
    EXPECT_EQ(readAll(QDir(dir.path()).filePath("admin_auth.hive")).toHex(), expected.toHex());
    EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath("admin_auth.lock")));

    // Another process (here: another store) cannot open the box while it is held.
    BoxStore other;
    other.setHome(dir.path());
    EXPECT_THROW(TestEnv::wait(other.openBox("admin_auth")), std::runtime_error);
}

TEST(BoxStore, AFailedWriteLeavesFileAndEntriesAsTheyWere) {
    QTemporaryDir parent;
    const QString home = QDir(parent.path()).filePath("home");
    const QString away = QDir(parent.path()).filePath("away");
    QDir().mkpath(home);
    BoxStore store;
    store.setHome(home);
    auto box = TestEnv::wait(store.openBox("things"));
    EXPECT_EQ(TestEnv::wait(box->add(QString("first"))), 0u);
    const QByteArray before = readAll(QDir(home).filePath("things.hive"));

    ASSERT_TRUE(QDir().rename(home, away));
    EXPECT_THROW(TestEnv::wait(box->put(QString("k"), QString("lost"))), std::runtime_error);
    ASSERT_TRUE(QDir().rename(away, home));

    EXPECT_FALSE(box->containsKey(QString("k")));
    EXPECT_EQ(box->size(), 1u);
    EXPECT_EQ(readAll(QDir(home).filePath("things.hive")), before);
    EXPECT_EQ(QDir(home).entryList({"*.hive*"}, QDir::Files), QStringList{"things.hive"});

    // The next write starts from the content on disk.
    EXPECT_EQ(TestEnv::wait(box->add(QString("second"))), 1u);
    EXPECT_EQ(readAll(QDir(home).filePath("things.hive")).left(before.size()), before);
}

TEST(BoxStore, ALockFileLeftByAnotherProgramDoesNotBlockOpening) {
    QTemporaryDir dir;
    QFile lock(QDir(dir.path()).filePath("usersbox.lock"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.close();
    BoxStore store;
    store.setHome(dir.path());
    EXPECT_NO_THROW(TestEnv::wait(store.openBox("usersBox")));
}
