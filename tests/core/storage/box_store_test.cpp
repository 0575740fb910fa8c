#include "core/storage/box_store.h"
#include "box_layout.h"
#include "core/storage/box.h"
#include "core/storage/box_frame_codec.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <functional>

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

// A store whose home moves (one process that starts the application twice, as tests do)
// opens the box of the new folder, never the one left behind.
TEST(BoxStore, AfterAChangeOfHomeTheSameNameIsTheNewFoldersBox) {
    QTemporaryDir first;
    QTemporaryDir second;
    BoxStore store;
    store.setHome(first.path());
    auto old = TestEnv::wait(store.openBox("things"));
    TestEnv::wait(old->add(QString("old")));
    store.setHome(second.path());
    auto box = TestEnv::wait(store.openBox("Things"));
    ASSERT_NE(box, old);
    EXPECT_EQ(box->size(), 0u);
    TestEnv::wait(box->add(QString("new")));
    EXPECT_TRUE(QFile::exists(QDir(second.path()).filePath("things.hive")));
    EXPECT_EQ(old->size(), 1u);
    EXPECT_EQ(TestEnv::wait(store.openBox("things")), box);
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

namespace {

// The file's frames, split by their length fields.
QList<QByteArray> framesOf(const QByteArray& file) {
    QList<QByteArray> frames;
    for (qsizetype offset = 0; offset + 4 <= file.size();) {
        const auto length = static_cast<qsizetype>(qFromLittleEndian<quint32>(file.constData() + offset));
        frames << file.mid(offset, length);
        offset += length;
    }
    return frames;
}

}  // namespace

TEST(BoxStore, ADamagedMiddleFrameLosesOnlyItselfAndTheOriginalIsKeptBeforeTheRewrite) {
    struct Case {
        const char* name;
        std::function<void(QByteArray&)> damage;  // of the middle frame
        QStringList readable;
    };
    const Case cases[] = {
        {"bad checksum", [](QByteArray& f) { f[f.size() - 1] = static_cast<char>(f.back() ^ 0x01); }, {"a", "c"}},
        {"flipped value byte",
         [](QByteArray& f) { f[f.size() - 5] = static_cast<char>(f[f.size() - 5] ^ 0x40); },
         {"a", "c"}},
        {"unknown key kind with a matching checksum",
         [](QByteArray& f) {
             f[4] = 7;
             const quint32 crc = BoxFrameCodec::crc32(QByteArrayView(f).first(f.size() - 4));
             qToLittleEndian(crc, f.data() + f.size() - 4);
         },
         {"a", "c"}},
        // A length that runs past the end leaves nothing to find the next frame by.
        {"length past the end", [](QByteArray& f) { qToLittleEndian<quint32>(100000, f.data()); }, {"a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath("things.hive");
        {
            BoxStore store;
            store.setHome(dir.path());
            auto box = TestEnv::wait(store.openBox("things"));
            for (const char* key : {"a", "b", "c"}) TestEnv::wait(box->put(QString(key), QString(key).repeated(3)));
        }
        QList<QByteArray> frames = framesOf(readAll(path));
        ASSERT_EQ(frames.size(), 3);
        c.damage(frames[1]);
        const QByteArray damaged = frames[0] + frames[1] + frames[2];
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(damaged);
        }

        BoxStore store;
        store.setHome(dir.path());
        auto box = TestEnv::wait(store.openBox("things"));
        QStringList keys;
        for (const char* key : {"a", "b", "c"}) {
            if (box->containsKey(QString(key))) keys << key;
        }
        EXPECT_EQ(keys, c.readable);
        EXPECT_TRUE(box->isDamaged());
        // Reading changes nothing on disk.
        EXPECT_EQ(readAll(path), damaged);
        EXPECT_TRUE(QDir(dir.path()).entryList({"things.hive.damaged-*"}, QDir::Files).isEmpty());

        TestEnv::wait(box->put(QString("d"), QString("ddd")));
        EXPECT_FALSE(box->isDamaged());
        const QStringList copies = QDir(dir.path()).entryList({"things.hive.damaged-*"}, QDir::Files);
        ASSERT_EQ(copies.size(), 1);
        EXPECT_EQ(readAll(QDir(dir.path()).filePath(copies[0])), damaged);
        EXPECT_EQ(QFile::permissions(QDir(dir.path()).filePath(copies[0])) &
                      (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                  0);
        // Later writes start from the intact frames and need no second copy.
        TestEnv::wait(box->put(QString("e"), QString("eee")));
        EXPECT_EQ(QDir(dir.path()).entryList({"things.hive.damaged-*"}, QDir::Files), copies);
        const QList<QByteArray> rewritten = framesOf(readAll(path));
        EXPECT_EQ(rewritten.size(), c.readable.size() + 2);
        EXPECT_EQ(rewritten.front(), frames[0]);
        if (c.readable.size() == 2) {
            EXPECT_EQ(rewritten[1], frames[2]);
        }
    }
}
