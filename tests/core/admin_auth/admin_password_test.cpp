/*
 * Checks how the administrator password is hashed, stored and verified below the dialogs. The
 * fixture keeps the box file in a temporary folder, and restart() builds a new store, source and
 * cubit over it, so later checks depend on what reached the disk. Some tests write raw entries or
 * alter bytes in the file to imitate older or damaged data. The hash costs are shared by the whole
 * process, so the test that changes them has to put them back.
 */
#include "core/admin_auth/admin_auth_cubit.h"
#include "core/admin_auth/admin_password_local_source.h"
#include "core/admin_auth/admin_password_sync_service.h"
#include "core/state/admin_session_unlock_notifier.h"
#include "core/storage/box.h"
#include "core/storage/box_store.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The "admin_auth" box in a folder of its own, read by a fresh store like after a restart.
class AdminPasswordTest : public ::testing::Test {
protected:
    AdminPasswordTest() { QDir().mkpath(home()); }

    // A subfolder of the temporary folder, so that a test can rename it away and back to make
    // writing fail.
    QString home() const { return QDir(parent_.path()).filePath("Profiles"); }

    void restart() {
        // The cubit uses the source and the source was built on the store, so both are released
        // before the old store is replaced.
        cubit_.reset();
        source_.reset();
        store_ = std::make_unique<BoxStore>();
        store_->setHome(home());
        source_ = std::make_shared<AdminPasswordLocalSource>(*store_);
        cubit_ = std::make_unique<AdminAuthCubit>(source_, std::make_shared<AdminPasswordSyncService>());
    }

    void SetUp() override { restart(); }
    void TearDown() override {
        cubit_.reset();
        source_.reset();
        store_.reset();
    }

    // Opened through the store that the source was built on, so tests can read and plant entries
    // beneath it.
    std::shared_ptr<Box> box() { return TestEnv::wait(store_->openBox("admin_auth")); }
    // Only for entries that hold text: std::get throws for another type and for a missing entry,
    // which reads as std::monostate.
    QString text(const QString& key) { return std::get<QString>(*box()->get(key)); }

    bool verify(const QString& password) { return TestEnv::wait(cubit_->verify(password)); }
    void change(const QString& password) { TestEnv::wait(cubit_->changePassword(password)); }

    template <typename S>
    bool stateIs() const {
        return std::holds_alternative<S>(cubit_->state());
    }

    QTemporaryDir parent_;
    std::unique_ptr<BoxStore> store_;
    std::shared_ptr<AdminPasswordLocalSource> source_;
    std::unique_ptr<AdminAuthCubit> cubit_;
};

}  // namespace

TEST(AdminPasswordHash, EarlierBuildsHashedSha256OfThePasswordFollowedByTheSaltText) {
    const QString salt = "AAAAAAAAAAAAAAAAAAAAAA==";
    // Reference digests: SHA-256 over the 27 bytes "abc" + salt, and over UTF-8 "pässwörd" + salt.
    EXPECT_EQ(AdminPasswordLocalSource::legacyHash("abc", salt),
              "85f80afa3de60e0aa2567bc494399bb249dfe5690f2739c8a73ef289212a9c0d");
    // The umlauts fix the encoding: these 8 characters are 10 bytes in UTF-8 but would be 8 in
    // Latin-1, giving another digest.
    EXPECT_EQ(AdminPasswordLocalSource::legacyHash(QString::fromUtf8("pässwörd"), salt),
              "45b7bf260e6c3a2fbb54fcdf2a72b1b9e6857ec001958a543dda0b16888d0e72");
}

TEST(AdminPasswordHash, NewHashesAreSaltedArgon2id) {
    const QString first = AdminPasswordLocalSource::hashPassword(QString::fromUtf8("pässwörd"));
    const QString second = AdminPasswordLocalSource::hashPassword(QString::fromUtf8("pässwörd"));
    // The text carries its own salt and costs, so matches() needs nothing but the password and
    // this string.
    EXPECT_TRUE(first.startsWith("$argon2id$v=19$")) << first.toStdString();
    EXPECT_NE(first, second);  // a salt of its own each time
    EXPECT_TRUE(AdminPasswordLocalSource::matches(QString::fromUtf8("pässwörd"), first));
    EXPECT_TRUE(AdminPasswordLocalSource::matches(QString::fromUtf8("pässwörd"), second));
    EXPECT_FALSE(AdminPasswordLocalSource::matches(QString::fromUtf8("passwörd"), first));
    // A malformed hash counts as a mismatch and does not raise an error.
    EXPECT_FALSE(AdminPasswordLocalSource::matches(QString::fromUtf8("pässwörd"), "$argon2id$garbage"));
}

TEST_F(AdminPasswordTest, WithoutAStoredPasswordNothingVerifies) {
    EXPECT_TRUE(stateIs<AdminAuthInitial>());
    for (const QString& attempt : {QString(""), QString("admin"), QString("1234")}) {
        EXPECT_FALSE(verify(attempt));
        // The state tells a missing password apart from a wrong one, which would give
        // AdminAuthDenied.
        EXPECT_TRUE(stateIs<AdminPasswordNotSet>());
    }
    EXPECT_FALSE(TestEnv::wait(source_->hasPasswordSet()));
    // Looking for a password must not create the file.
    EXPECT_FALSE(QFile::exists(QDir(home()).filePath("admin_auth.hive")));
}

TEST_F(AdminPasswordTest, ChangedPasswordVerifiesExactlyAsTyped) {
    change("s3cret");
    EXPECT_TRUE(stateIs<AdminAuthGranted>());
    const QString firstHash = text("password_hash");
    EXPECT_TRUE(firstHash.startsWith("$argon2id$"));
    EXPECT_TRUE(AdminPasswordLocalSource::matches("s3cret", firstHash));
    // No separate salt entry is left, because the Argon2 text already contains the salt.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(*box()->get(QString("password_salt"))));
    EXPECT_EQ(std::get<bool>(*box()->get(QString("pending_sync"))), true);

    // Storing the same password again draws a new salt, so the hash differs.
    change("s3cret");
    EXPECT_NE(text("password_hash"), firstHash);

    // From here on the attempts are judged by what was written to the file.
    restart();
    struct Attempt {
        QString text;
        bool right;
    };
    for (const Attempt& a : {Attempt{"s3cret", true}, Attempt{"s3cret ", false}, Attempt{" s3cret", false},
                             Attempt{"S3CRET", false}, Attempt{"", false}}) {
        SCOPED_TRACE(a.text.toStdString());
        EXPECT_EQ(verify(a.text), a.right);
        EXPECT_TRUE(a.right ? stateIs<AdminAuthGranted>() : stateIs<AdminAuthDenied>());
    }

    // The file holds the hash and the salt, never the password.
    QFile file(QDir(home()).filePath("admin_auth.hive"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    // Finding the hash first shows that these are the expected bytes, which gives the search for
    // the password its meaning.
    EXPECT_TRUE(stored.contains(text("password_hash").toLatin1()));
    EXPECT_FALSE(stored.contains("s3cret"));
}

TEST_F(AdminPasswordTest, AHashWithoutASaltNeverVerifies) {
    // Plants a hash of the earlier form with no salt entry beside it. Even the password it was
    // made from is refused.
    TestEnv::wait(box()->put(QString("password_hash"), AdminPasswordLocalSource::legacyHash("pw", "")));
    for (const QString& attempt : {QString("pw"), QString("")}) {
        EXPECT_FALSE(verify(attempt));
        EXPECT_TRUE(stateIs<AdminAuthDenied>());
    }
}

TEST_F(AdminPasswordTest, AnEarlierBuildsHashIsUpgradedAtItsFirstRightCheck) {
    const QString salt = "AAAAAAAAAAAAAAAAAAAAAA==";
    // These three entries imitate an earlier build: a SHA-256 hash, its salt stored separately,
    // and a change that is already synced.
    TestEnv::wait(box()->put(QString("password_hash"), AdminPasswordLocalSource::legacyHash("old-pw", salt)));
    TestEnv::wait(box()->put(QString("password_salt"), salt));
    TestEnv::wait(box()->put(QString("pending_sync"), false));

    // A wrong password changes nothing.
    EXPECT_FALSE(verify("old-pw "));
    EXPECT_EQ(text("password_hash"), AdminPasswordLocalSource::legacyHash("old-pw", salt));

    // A right check is the moment when the plain password is at hand and known to match, so the
    // hash can be replaced without asking anyone.
    EXPECT_TRUE(verify("old-pw"));
    const QString upgraded = text("password_hash");
    EXPECT_TRUE(upgraded.startsWith("$argon2id$"));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(*box()->get(QString("password_salt"))));
    EXPECT_EQ(std::get<bool>(*box()->get(QString("pending_sync"))), false);  // no change of password

    restart();
    EXPECT_TRUE(verify("old-pw"));
    EXPECT_FALSE(verify("old-pw "));
    EXPECT_EQ(text("password_hash"), upgraded);  // upgraded once
}

TEST_F(AdminPasswordTest, TheShopsHashUsesTheRealCosts) {
    // Sets the process-wide costs for one scope. The destructor goes back to 1 pass and 8 KiB,
    // even when a failure leaves the scope early.
    struct Costs {
        Costs(unsigned long long ops, std::size_t mem) { AdminPasswordLocalSource::setCostsForTesting(ops, mem); }
        ~Costs() { AdminPasswordLocalSource::setCostsForTesting(1, 8192); }
    };
    {
        // Zeros select the real costs, as the two limits read below show.
        Costs real(0, 0);
        EXPECT_EQ(AdminPasswordLocalSource::opsLimit(), 2u);
        // The limit is in bytes while the hash text counts KiB: 64 * 1024 * 1024 bytes appear as
        // m=65536.
        EXPECT_EQ(AdminPasswordLocalSource::memLimit(), 64u * 1024 * 1024);
        change("shop-owner");
        // Argon2id, 64 MiB, 2 passes, one lane.
        EXPECT_TRUE(text("password_hash").startsWith("$argon2id$v=19$m=65536,t=2,p=1$"))
            << text("password_hash").toStdString();
    }
    // A hash of other costs is rewritten at the current ones on its next right check.
    {
        // 16384 bytes are 16 KiB, hence m=16 in the text. Once the scope ends, the current costs
        // are 8192 bytes and 1 pass.
        Costs other(2, 16384);
        change("shop-owner");
        EXPECT_TRUE(text("password_hash").startsWith("$argon2id$v=19$m=16,t=2,p=1$"))
            << text("password_hash").toStdString();
    }
    EXPECT_FALSE(verify("shop-owner!"));
    EXPECT_TRUE(text("password_hash").startsWith("$argon2id$v=19$m=16,t=2,p=1$"));  // only a right check rewrites
    EXPECT_TRUE(verify("shop-owner"));
    // The right check rewrote the hash at the current costs, so m=16,t=2 has become m=8,t=1.
    EXPECT_TRUE(text("password_hash").startsWith("$argon2id$v=19$m=8,t=1,p=1$")) << text("password_hash").toStdString();
    // Checks against the rewritten hash, which must still belong to the same password.
    EXPECT_TRUE(verify("shop-owner"));
}

TEST_F(AdminPasswordTest, AnUnreadableEntryDeniesAndIsLogged) {
    // A bool stands where the hash text belongs. The frame itself is intact, so the cubit denies;
    // a damaged file makes it throw instead.
    TestEnv::wait(box()->put(QString("password_hash"), true));
    TestEnv::wait(box()->put(QString("password_salt"), QString("AAAAAAAAAAAAAAAAAAAAAA==")));
    EXPECT_FALSE(verify("anything"));
    EXPECT_TRUE(stateIs<AdminAuthDenied>());
    const QString log = TestEnv::readDebugLog();
    // Both layers log the failure, first the source that could not use the entry and then the
    // cubit that called it.
    EXPECT_TRUE(log.contains("AdminPasswordLocalSource.verify failed: "));
    EXPECT_TRUE(log.contains("AdminAuthCubit.verify failed: "));
}

TEST_F(AdminPasswordTest, AFailedChangeKeepsTheOldPasswordAndNeverLogsTheNewOne) {
    const QString oldPassword = QString::fromUtf8("Old-pässword-1");
    const QString newPassword = QString::fromUtf8("Zq9-never-in-the-log-ü");
    change(oldPassword);

    const QString away = QDir(parent_.path()).filePath("away");
    // Without its folder the store cannot write the new password. The folder has to be back before
    // the checks below.
    ASSERT_TRUE(QDir().rename(home(), away));
    EXPECT_THROW(change(newPassword), std::runtime_error);
    ASSERT_TRUE(QDir().rename(away, home()));

    // Asked before the restart, this shows that the failed write did not leave the new hash behind
    // in the running store; after the restart the file itself is tested.
    EXPECT_TRUE(verify(oldPassword));
    EXPECT_FALSE(verify(newPassword));
    restart();
    EXPECT_TRUE(verify(oldPassword));

    const QString log = TestEnv::readDebugLog();
    EXPECT_TRUE(log.contains("AdminPasswordLocalSource.setPassword failed: "));
    EXPECT_TRUE(log.contains("AdminAuthCubit.changePassword failed: "));
    EXPECT_FALSE(log.contains(newPassword));
    EXPECT_FALSE(log.contains(oldPassword));
}

TEST_F(AdminPasswordTest, ADamagedStoreIsNeverReadAsNoPassword) {
    // Frames in the order they are written: hash, salt, pending flag.
    for (int damagedFrame : {0, 1}) {
        SCOPED_TRACE(damagedFrame);
        QFile::remove(QDir(home()).filePath("admin_auth.hive"));
        restart();
        change("old-one");
        // Two changes of three frames each put six frames in the file, and the damage goes into
        // the second group.
        change("right-one");  // the older frames stay in the file before the newer ones
        store_.reset();
        source_.reset();
        cubit_.reset();

        const QString path = QDir(home()).filePath("admin_auth.hive");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // The newer write's frames start after the older write's three frames.
        qsizetype offset = 0;
        // A frame starts with its whole length as a 32-bit little-endian number, so adding the
        // lengths walks from frame to frame. For damagedFrame 1 the loop takes four steps, past
        // the three older frames and the newer hash, and stops at the newer salt.
        for (int i = 0; i < 3 + damagedFrame; ++i) offset += qFromLittleEndian<quint32>(bytes.constData() + offset);
        const qsizetype end = offset + qFromLittleEndian<quint32>(bytes.constData() + offset);
        // Only the last byte changes, so the length still leads to the frame after it.
        bytes[end - 1] = static_cast<char>(bytes[end - 1] ^ 0x01);
        // Reading left the position at the end. The length is unchanged, so writing from the start
        // replaces the whole content.
        file.seek(0);
        file.write(bytes);
        file.close();

        restart();
        EXPECT_THROW(TestEnv::wait(source_->hasPasswordSet()), std::runtime_error);
        // Neither "no password" nor the older password that the lost frame replaced.
        EXPECT_THROW(verify("old-one"), std::runtime_error);
        EXPECT_FALSE(stateIs<AdminPasswordNotSet>());
        // The source throws on its own, so the error seen through the cubit starts here.
        EXPECT_THROW(TestEnv::wait(source_->verify("old-one")), std::runtime_error);

        // A new password (the recovery) replaces the file and keeps the damaged one.
        change("new-one");
        EXPECT_TRUE(verify("new-one"));
        EXPECT_EQ(QDir(home()).entryList({"admin_auth.hive.damaged-*"}, QDir::Files).size(), 1);
        restart();
        EXPECT_TRUE(verify("new-one"));
        EXPECT_FALSE(verify("old-one"));
        // Clears the copies so that the next round counts only its own.
        for (const QString& copy : QDir(home()).entryList({"admin_auth.hive.damaged-*"}, QDir::Files))
            QFile::remove(QDir(home()).filePath(copy));
    }
}

TEST(AdminSessionUnlockNotifier, UnlocksOnceForTheWholeRun) {
    AdminSessionUnlockNotifier notifier;
    int notified = 0;
    QObject::connect(&notifier, &AdminSessionUnlockNotifier::unlockedChanged, [&] { ++notified; });
    EXPECT_FALSE(notifier.unlocked());
    notifier.unlock();
    notifier.unlock();
    EXPECT_TRUE(notifier.unlocked());
    // The second unlock() changes nothing and therefore sends no signal.
    EXPECT_EQ(notified, 1);
}
