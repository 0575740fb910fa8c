// The published settings: one value, handed to the user-interface thread whatever thread
// publishes it, and read whole from any thread.
#include "core/state/effective_settings.h"
#include "support/scoped_settings.h"
#include "support/test_env.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(EffectiveSettingsTest, PublishedFromAnotherThreadItTakesEffectOnTheWindowsThread) {
    ScopedSettings scoped;
    int changes = 0;
    QObject receiver;
    QObject::connect(&EffectiveSettings::instance(), &EffectiveSettings::changed, &receiver, [&] {
        EXPECT_EQ(QThread::currentThread(), EffectiveSettings::instance().thread());
        ++changes;
    });

    EffectiveSettingsValues footer = EffectiveSettings::current();
    footer.receiptFooter = QStringLiteral("Come again");
    footer.printAutomatically = true;
    std::thread publisher([footer] { EffectiveSettings::publish(footer); });
    publisher.join();
    // Handed over, not set from the publisher's thread.
    EXPECT_FALSE(EffectiveSettings::current().printAutomatically);
    ASSERT_TRUE(TestEnv::waitUntil([] { return EffectiveSettings::current().printAutomatically; }));
    EXPECT_EQ(EffectiveSettings::current().receiptFooter, QStringLiteral("Come again"));
    EXPECT_EQ(changes, 1);

    // On the window's thread it takes effect at once; the same values again change nothing.
    footer.receiptHeader = QStringLiteral("Nile Street");
    EffectiveSettings::publish(footer);
    EXPECT_EQ(EffectiveSettings::current().receiptHeader, QStringLiteral("Nile Street"));
    EffectiveSettings::publish(footer);
    EXPECT_EQ(changes, 2);
}

TEST(EffectiveSettingsTest, ASnapshotReadOnAnotherThreadIsOneWholeValue) {
    ScopedSettings scoped;
    EffectiveSettingsValues a = EffectiveSettings::current();
    a.storeName = QStringLiteral("A");
    a.receiptFooter = QStringLiteral("A");
    EffectiveSettingsValues b = a;
    b.storeName = QStringLiteral("B");
    b.receiptFooter = QStringLiteral("B");
    EffectiveSettings::instance().set(a);
    const std::shared_ptr<const EffectiveSettingsValues> held = EffectiveSettings::snapshot();

    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::atomic<int> reads{0};
    std::thread reader([&] {
        while (!stop.load()) {
            const auto values = EffectiveSettings::snapshot();
            if (values->storeName != values->receiptFooter) ++torn;
            ++reads;
        }
    });
    for (int i = 0; i < 2000; ++i) EffectiveSettings::instance().set(i % 2 == 0 ? b : a);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return reads.load() > 0; }));
    stop = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
    // A snapshot once taken stays as it was.
    EXPECT_EQ(held->storeName, QStringLiteral("A"));
    EXPECT_EQ(EffectiveSettings::snapshot()->storeName, QStringLiteral("A"));
}

}  // namespace
