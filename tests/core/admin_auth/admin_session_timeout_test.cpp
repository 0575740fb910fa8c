// The administrator unlock ends after the settings' session timeout without input.
#include "admin_dialog_fixture.h"

#include "core/admin_auth/admin_protected_value.h"
#include "core/state/effective_settings.h"
#include "core/widgets/app_label.h"
#include "support/test_env.h"

#include <QKeyEvent>

namespace {

using namespace std::chrono_literals;

// Shares the admin dialog fixture's window_ and notifier(), and lets a test replace the unlock
// notifier with one whose countdown it chooses.
class AdminSessionTimeoutTest : public AdminDialogTest {
protected:
    // The only service the protected values need, with its countdown given.
    void useNotifier(std::optional<std::chrono::milliseconds> timeout) {
        // The locator is emptied before registering, so the notifier with the given timeout is its
        // sole entry.
        serviceLocator().reset();
        serviceLocator().registerInstance<AdminSessionUnlockNotifier>(
            std::make_shared<AdminSessionUnlockNotifier>(timeout));
    }
};

TEST_F(AdminSessionTimeoutTest, WithoutInputTheUnlockEndsAndTheFiguresHideAgain) {
    // With 1 ms the countdown runs out almost at once, which keeps both waits below short.
    useNotifier(1ms);
    auto* value =
        new AdminProtectedValue(new AppLabel("E£ 80.00"), "••••", std::nullopt, Qt::AlignLeading, window_.get());
    notifier()->unlock();
    EXPECT_TRUE(value->isRevealed());
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !notifier()->unlocked(); }));
    EXPECT_FALSE(value->isRevealed());
    // isVisibleTo asks whether the child would show if value were shown, so the check does not
    // depend on the window being on screen.
    EXPECT_FALSE(value->child()->isVisibleTo(value));
    // Unlocked again, the countdown starts again.
    notifier()->unlock();
    EXPECT_TRUE(value->isRevealed());
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !notifier()->unlocked(); }));
}

TEST_F(AdminSessionTimeoutTest, TheTimeoutIsTheSettingsMinutesAndNoneLastsTheRun) {
    // Zero minutes must become no timeout at all, not a timeout of zero, which would lock again
    // immediately.
    const struct {
        int minutes;
        std::optional<std::chrono::milliseconds> timeout;
    } cases[] = {{30, 30min}, {5, 5min}, {0, std::nullopt}};
    for (const auto& c : cases) {
        EffectiveSettingsValues settings;
        settings.sessionTimeoutMinutes = c.minutes;
        EffectiveSettings::instance().set(settings);
        EXPECT_EQ(notifier()->idleTimeout(), c.timeout) << c.minutes;
    }
}

TEST_F(AdminSessionTimeoutTest, InputStartsTheCountdownAgain) {
    // An hour cannot run out during the test, so a lock seen here could not come from the
    // countdown.
    useNotifier(1h);
    notifier()->unlock();
    // At least 20 ms must have passed first, so a reading below 20 afterwards can only mean the
    // key press restarted the count.
    ASSERT_TRUE(TestEnv::waitUntil([&] { return notifier()->idleMsecs() >= 20; }));
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(window_.get(), &key);
    EXPECT_LT(notifier()->idleMsecs(), 20);
    EXPECT_TRUE(notifier()->unlocked());
}

}  // namespace
