#include "core/startup/instance_lock.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

TEST(InstanceLock, OneHolderAtATimeUntilItLetsGo) {
    QTemporaryDir base;
    const QString path = InstanceLock::pathIn(base.path());
    EXPECT_EQ(path, QDir(base.path()).filePath(QStringLiteral("Ambrel/ambrel.lock")));

    auto first = std::make_unique<InstanceLock>(path);
    InstanceLock second(path);
    EXPECT_TRUE(first->tryLock());
    EXPECT_TRUE(first->isLocked());
    EXPECT_FALSE(second.tryLock());
    EXPECT_FALSE(second.isLocked());

    // Nobody answers on the link channel: the claim gives up once its wait has passed.
    EXPECT_EQ(InstanceClaim::claim(second, QString(), std::chrono::milliseconds(0)), InstanceClaim::Outcome::busy);

    first.reset();
    EXPECT_EQ(InstanceClaim::claim(second, QString(), std::chrono::milliseconds(0)), InstanceClaim::Outcome::run);
    EXPECT_TRUE(second.isLocked());
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST(InstanceLock, AFolderThatCannotHoldTheFileIsAnError) {
    QTemporaryDir base;
    InstanceLock lock(base.filePath(QStringLiteral("missing/folder/ambrel.lock")));
    EXPECT_THROW(lock.tryLock(), std::runtime_error);
    EXPECT_FALSE(lock.isLocked());
}
