#include "auth_screen_fixture.h"

#include "core/localization/localization.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "features/auth/presentation/screens/email_verification_screen.h"
#include "features/auth/presentation/screens/forgot_password_screen.h"
#include "features/auth/presentation/screens/login_screen.h"
#include "features/auth/presentation/screens/register_screen.h"
#include "features/auth/presentation/screens/reset_password_screen.h"

#include <QDir>

using namespace auth;

namespace {

// Writes PNGs of the account screens and their dialogs, in both themes and languages and
// at a mobile, tablet and desktop window size, into AMBREL_SCREENSHOT_DIR.
TEST_F(AuthScreenFixture, Screenshots) {
    const QString out = qEnvironmentVariable("AMBREL_SCREENSHOT_DIR");
    if (out.isEmpty()) GTEST_SKIP() << "AMBREL_SCREENSHOT_DIR is not set";
    QDir().mkpath(out);
    server.addUser("ann@shop.test", "secret-1");
    TestEnv::wait(client->signInWithPassword(QStringLiteral("ann@shop.test"), QStringLiteral("secret-1")));

    // A dialog is a window of its own over the main one.
    auto save = [&](const QString& name, QWidget* shown = nullptr) {
        TestEnv::waitForAnimations();
        QWidget* grabbed = shown ? shown : window.get();
        EXPECT_TRUE(grabbed->grab().save(QDir(out).filePath(QStringLiteral("auth_%1.png").arg(name))));
    };
    for (const bool dark : {false, true}) {
        AppTheme::apply(dark, false);
        for (const char* locale : {"en", "ar"}) {
            Localization::instance().setLocale(QString::fromLatin1(locale));
            const QString tag =
                QStringLiteral("%1_%2").arg(QLatin1String(dark ? "dark" : "light"), QLatin1String(locale));
            for (const QSize size : {QSize(760, 560), QSize(960, 720), QSize(1280, 720)}) {
                window->resize(size);
                const QString sized = QStringLiteral("%1x%2_%3").arg(size.width()).arg(size.height()).arg(tag);
                auto* login = showOnly(new LoginScreen(cubit));
                save(QStringLiteral("login_") + sized);
                login->loginButton()->click();  // the field messages
                save(QStringLiteral("login_invalid_") + sized);
                // For a shop already used without an account: the way into it.
                showOnly(new LoginScreen(cubit))->offerSkip([] {});
                save(QStringLiteral("login_offline_shop_") + sized);
                auto* registration = showOnly(new RegisterScreen(cubit));
                save(QStringLiteral("register_") + sized);
                // A failure's floating message, which leaves the way to the sign-in screen free.
                registration->nameField()->setText(QStringLiteral("Nour"));
                registration->emailField()->setText(QStringLiteral("nour@shop.test"));
                registration->passwordField()->setText(QStringLiteral("secret-1"));
                registration->confirmField()->setText(QStringLiteral("secret-1"));
                server.setFault(BackendTestServer::Fault::serverError, "/auth/v1/signup");
                registration->registerButton()->click();
                ASSERT_TRUE(TestEnv::waitUntil([&] { return AppSnackBar::current(window.get()) != nullptr; }));
                save(QStringLiteral("register_error_") + sized);
                server.clearFaults();
                showOnly(new QWidget);
                // The next shots go without it: it leaves after its time.
                TestEnv::waitUntil([&] { return AppSnackBar::current(window.get()) == nullptr; });
                showOnly(new EmailVerificationScreen(cubit, QStringLiteral("ann@shop.test")));
                save(QStringLiteral("verification_") + sized);
            }
            window->resize(1280, 720);
            auto* forgot = showOnly(new ForgotPasswordScreen(cubit));
            save(QStringLiteral("forgot_") + tag);
            forgot->emailField()->setText(QStringLiteral("ann@shop.test"));
            server.advanceClock(std::chrono::seconds(61));
            forgot->resetButton()->click();
            ASSERT_TRUE(
                TestEnv::waitUntil([&] { return forgot->successDialog() && forgot->successDialog()->isVisible(); }));
            save(QStringLiteral("forgot_dialog_") + tag, forgot->successDialog());
            forgot->successDialog()->reject();
            auto* reset = showOnly(new ResetPasswordScreen(cubit));
            save(QStringLiteral("reset_") + tag);
            reset->passwordField()->setText(QStringLiteral("brand-new-1"));
            reset->confirmField()->setText(QStringLiteral("brand-new-2"));
            reset->updateButton()->click();
            save(QStringLiteral("reset_mismatch_") + tag);
            reset->confirmField()->setText(QStringLiteral("brand-new-1"));
            reset->updateButton()->click();
            ASSERT_TRUE(
                TestEnv::waitUntil([&] { return reset->successDialog() && reset->successDialog()->isVisible(); }));
            save(QStringLiteral("reset_dialog_") + tag, reset->successDialog());
            reset->successDialog()->reject();
            // The next round sets a new password again.
            server.advanceClock(std::chrono::seconds(61));
            TestEnv::wait(client->signInWithPassword(QStringLiteral("ann@shop.test"), QStringLiteral("brand-new-1")));
            TestEnv::wait(client->updateUser(Json{{"password", "secret-1"}}));
        }
    }
    Localization::instance().setLocale(QStringLiteral("en"));
    AppTheme::apply(false, false);
}

}  // namespace
