#include "core/storage/storage_service.h"
#include "box_layout.h"
#include "core/storage/app_paths_service.h"
#include "core/storage/box_frame_codec.h"
#include "core/storage/box_store.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A data root of its own, with its own box store, for every test.
class StorageServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("LOCALAPPDATA", QFile::encodeName(root_.path()));
        paths_.init();
    }
    void TearDown() override { qputenv("LOCALAPPDATA", QFile::encodeName(TestEnv::root() + "/localappdata")); }

    QString boxFile() const { return QDir(paths_.profilesDir()).filePath("usersbox.hive"); }

    void writeBoxFile(const QByteArray& bytes) {
        QFile file(boxFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QByteArray readBoxFile() const {
        QFile file(boxFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    std::unique_ptr<StorageService> openService() {
        stores_.push_back(std::make_unique<BoxStore>());
        auto service = std::make_unique<StorageService>(*stores_.back());
        TestEnv::wait(service->init(paths_));
        return service;
    }

    QString picture(const QString& fileName, const QByteArray& content = "picture") {
        const QString path = QDir(pictures_.path()).filePath(fileName);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return path;
    }

    QTemporaryDir root_;
    QTemporaryDir pictures_;
    AppPathsService paths_;
    std::vector<std::unique_ptr<BoxStore>> stores_;
};

// Frames written from the layout, with checksums computed by zlib.
const QByteArray kAli = withChecksum(userFrameBody(0, "Ali", "/p/Ali_1.png", 1700000000000.0), 0x8a9b2f93u);
const QByteArray kSara =
    withChecksum(userFrameBody(1, QString::fromUtf8("سارة"), "/p/_____2.jpg", 1700000000123.0), 0x8895d7c6u);

}  // namespace

TEST_F(StorageServiceTest, ReadsProfilesWrittenFromTheFrameLayout) {
    // Key 5 with its fields in the order 2, 0, 1.
    BoxLayout reordered;
    reordered.u32(45).u8(0).u32(5).u8(32).u8(3);
    reordered.u8(2).u8(18).f64(1700000000000.0).u8(0);
    reordered.u8(0).text("Zed");
    reordered.u8(1).text("/p/z");
    writeBoxFile(kAli + kSara + withChecksum(reordered.bytes, 0xaf79708fu));

    auto service = openService();
    const std::vector<User> users = service->getAllUsers();
    ASSERT_EQ(users.size(), 3u);
    EXPECT_EQ(users[0].toString(), "User(name: Ali, imagePath: /p/Ali_1.png)");
    EXPECT_EQ(users[0].createdAt.toMSecsSinceEpoch(), 1700000000000);
    EXPECT_EQ(users[0].createdAt.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(users[1].name, QString::fromUtf8("سارة"));
    EXPECT_EQ(users[1].createdAt.toMSecsSinceEpoch(), 1700000000123);
    EXPECT_EQ(users[2].name, "Zed");
    EXPECT_EQ(users[2].imagePath, "/p/z");
    EXPECT_TRUE(service->hasAnyUser());

    // A new profile takes the key after the highest one seen and is appended as is.
    const auto saved = TestEnv::wait(service->saveUser(picture("a.png"), " Bo "));
    ASSERT_TRUE(saved.isSuccess()) << saved.error().message.toStdString();
    const User& bo = saved.data();
    const QByteArray body = userFrameBody(6, "Bo", bo.imagePath, static_cast<double>(bo.createdAt.toMSecsSinceEpoch()));
    const QByteArray file = readBoxFile();
    EXPECT_EQ(file.left(kAli.size() + kSara.size() + 45), kAli + kSara + withChecksum(reordered.bytes, 0xaf79708fu));
    EXPECT_EQ(file.mid(kAli.size() + kSara.size() + 45).toHex(),
              withChecksum(body, BoxFrameCodec::crc32(body)).toHex());

    // And it reads back after a restart.
    service.reset();
    stores_.clear();
    auto reopened = openService();
    ASSERT_EQ(reopened->getAllUsers().size(), 4u);
    EXPECT_EQ(reopened->getAllUsers()[3], bo);
}

TEST_F(StorageServiceTest, ADamagedLastFrameLosesOnlyThatFrame) {
    QByteArray badChecksum = kSara;
    badChecksum[badChecksum.size() - 1] = static_cast<char>(badChecksum.back() ^ 0x01);
    for (const QByteArray& tail : {kSara.left(kSara.size() - 3), kSara.left(2), badChecksum}) {
        stores_.clear();
        writeBoxFile(kAli + tail);
        auto service = openService();
        const std::vector<User> users = service->getAllUsers();
        ASSERT_EQ(users.size(), 1u);
        EXPECT_EQ(users[0].name, "Ali");

        // The next write keeps the intact frames and leaves the damaged tail out.
        const auto saved = TestEnv::wait(service->saveUser(picture("b.png"), "Bo"));
        ASSERT_TRUE(saved.isSuccess());
        const QByteArray body = userFrameBody(1, "Bo", saved.data().imagePath,
                                              static_cast<double>(saved.data().createdAt.toMSecsSinceEpoch()));
        EXPECT_EQ(readBoxFile().toHex(), (kAli + withChecksum(body, BoxFrameCodec::crc32(body))).toHex());
    }
}

TEST_F(StorageServiceTest, SavesAndFindsProfilesByNameIgnoringCaseAndBlanks) {
    auto service = openService();
    EXPECT_FALSE(service->hasAnyUser());
    EXPECT_TRUE(service->getAllUsers().empty());
    EXPECT_FALSE(service->isUserRegistered("Ali"));

    const auto saved = TestEnv::wait(service->saveUser(picture("me.png"), "  Ali Baba "));
    ASSERT_TRUE(saved.isSuccess());
    EXPECT_EQ(saved.data().name, "Ali Baba");
    EXPECT_TRUE(service->hasAnyUser());
    EXPECT_TRUE(service->isUserRegistered(" ali baba  "));
    EXPECT_TRUE(service->isUserRegistered("ALI BABA"));
    EXPECT_FALSE(service->isUserRegistered("Ali"));
}

TEST_F(StorageServiceTest, CopiesThePictureUnderAGeneratedName) {
    struct Case {
        QString name;
        QString pictureName;
        QString stem;
        QString extension;
    };
    const Case cases[] = {
        {"Ali Baba", "me.png", "Ali_Baba", ".png"},
        {QString::fromUtf8(" سارة "), "photo.JPG", "____", ".JPG"},  // the profile keeps the Arabic name
        {"x-y_z9", "noext", "x-y_z9", ""},
        {"a.b", ".hidden", "a_b", ""},
        {"Tom", "archive.tar.gz", "Tom", ".gz"},
    };
    auto service = openService();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pictureName.toStdString());
        const QString source = picture(c.pictureName, c.pictureName.toUtf8());
        const auto saved = TestEnv::wait(service->saveUser(source, c.name));
        ASSERT_TRUE(saved.isSuccess()) << saved.error().message.toStdString();
        const QFileInfo copy(saved.data().imagePath);
        EXPECT_EQ(copy.absolutePath(), QDir(paths_.profilesDir()).absolutePath());
        const QRegularExpression pattern("^" + QRegularExpression::escape(c.stem) + "_(\\d{13})" +
                                         QRegularExpression::escape(c.extension) + "$");
        EXPECT_TRUE(pattern.match(copy.fileName()).hasMatch()) << copy.fileName().toStdString();
        QFile copied(copy.filePath());
        ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
        EXPECT_EQ(copied.readAll(), c.pictureName.toUtf8());
        EXPECT_EQ(saved.data().name, c.name.trimmed());
    }

    // The same picture saved twice gives two copies.
    const QString source = picture("twice.png");
    const auto first = TestEnv::wait(service->saveUser(source, "Twice"));
    const auto second = TestEnv::wait(service->saveUser(source, "Twice"));
    ASSERT_TRUE(first.isSuccess() && second.isSuccess());
    EXPECT_NE(first.data().imagePath, second.data().imagePath);
    EXPECT_TRUE(QFile::exists(first.data().imagePath));
    EXPECT_TRUE(QFile::exists(second.data().imagePath));
}

TEST_F(StorageServiceTest, FailuresBeforeInitAndOfTheCopyAreReported) {
    BoxStore store;
    StorageService service(store);
    try {
        service.hasAnyUser();
        ADD_FAILURE() << "hasAnyUser answered before init";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "StorageService.init() must be called before use.");
    }
    EXPECT_THROW(service.getAllUsers(), std::logic_error);
    EXPECT_THROW(service.isUserRegistered("a"), std::logic_error);
    const auto early = TestEnv::wait(service.saveUser(picture("a.png"), "A"));
    ASSERT_FALSE(early.isSuccess());
    EXPECT_EQ(early.error().message, "StorageService.init() must be called before use.");

    auto ready = openService();
    const auto missing = TestEnv::wait(ready->saveUser(QDir(pictures_.path()).filePath("gone.png"), "A"));
    ASSERT_FALSE(missing.isSuccess());
    EXPECT_TRUE(missing.error().message.startsWith("Cannot copy the picture"));
    EXPECT_FALSE(ready->hasAnyUser());
    EXPECT_TRUE(readBoxFile().isEmpty());
}
