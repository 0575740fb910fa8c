#include "auth_screen_fixture.h"

#include "core/localization/localization.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_icon_button.h"
#include "features/auth/presentation/screens/email_verification_screen.h"
#include "features/auth/presentation/screens/forgot_password_screen.h"
#include "features/auth/presentation/screens/login_screen.h"
#include "features/auth/presentation/screens/register_screen.h"
#include "features/auth/presentation/screens/reset_password_screen.h"
#include "features/auth/presentation/widgets/auth_form_parts.h"

#include <QMouseEvent>

using namespace auth;

namespace {

TEST_F(AuthScreenFixture, SignInChecksTheFieldsFirstAndSendsTheTrimmedEmail) {
    server.addUser("ann@shop.test", "secret-1 ");
    auto* login = showOnly(new LoginScreen(cubit));

    // Enter in an empty form: the messages under the fields, nothing sent.
    QTest::keyClick(editor(login->emailField()), Qt::Key_Return);
    EXPECT_EQ(login->emailField()->errorText(), trKey("errors.required_field"));
    EXPECT_EQ(login->passwordField()->errorText(), trKey("errors.required_field"));
    type(login->emailField(), QStringLiteral("ann@"));
    type(login->passwordField(), QStringLiteral("12345"));
    QTest::keyClick(editor(login->passwordField()), Qt::Key_Return);
    EXPECT_EQ(login->emailField()->errorText(), trKey("errors.invalid_email"));
    EXPECT_EQ(login->passwordField()->errorText(), trKey("errors.short_password"));
    TestEnv::flushEvents();
    EXPECT_EQ(tokenRequests(), 0);

    // A wrong password: the mapped sentence, the values stay.
    type(login->emailField(), QStringLiteral("  ann@shop.test "));
    type(login->passwordField(), QStringLiteral("wrong-pass"));
    login->loginButton()->click();
    EXPECT_TRUE(login->loginButton()->isLoading());
    ASSERT_TRUE(waitFor<auth::AuthError>());
    EXPECT_FALSE(login->loginButton()->isLoading());
    EXPECT_EQ(message(), trKey("auth.errors.incorrectCredentials"));
    EXPECT_EQ(login->emailField()->text(), QStringLiteral("  ann@shop.test "));
    const Json sent = Json::parse(server.requestsTo("POST", "/auth/v1/token").back().body);
    EXPECT_EQ(sent.value("email", ""), "ann@shop.test");

    // The password goes as typed, blanks included; the success names the account.
    type(login->passwordField(), QStringLiteral("secret-1 "));
    QTest::keyClick(editor(login->emailField()), Qt::Key_Enter);
    ASSERT_TRUE(waitFor<Authenticated>());
    ASSERT_TRUE(TestEnv::waitUntil([&] { return message().startsWith(QStringLiteral("ann@shop.test ")); }));
    EXPECT_TRUE(message().endsWith(trKey("auth.loginSuccessfully")));
}

TEST_F(AuthScreenFixture, SignInLeadsToItsNeighbours) {
    auto* login = showOnly(new LoginScreen(cubit));
    type(login->emailField(), QStringLiteral("ann@shop.test"));
    login->forgotButton()->click();
    ASSERT_EQ(rootNavigatorKey().depth(), 2);
    auto* forgot = qobject_cast<ForgotPasswordScreen*>(rootNavigatorKey().currentPage());
    ASSERT_NE(forgot, nullptr);
    forgot->page()->backButton()->click();
    EXPECT_EQ(rootNavigatorKey().currentPage(), login);
    EXPECT_EQ(login->emailField()->text(), QStringLiteral("ann@shop.test"));

    login->registerButton()->click();
    EXPECT_EQ(rootNavigatorKey().depth(), 1);
    auto* registration = qobject_cast<RegisterScreen*>(rootNavigatorKey().currentPage());
    ASSERT_NE(registration, nullptr);
    registration->loginButton()->click();
    EXPECT_NE(qobject_cast<LoginScreen*>(rootNavigatorKey().currentPage()), nullptr);
    EXPECT_EQ(rootNavigatorKey().depth(), 1);
}

TEST_F(AuthScreenFixture, SignUpChecksTheConfirmationAfterItsLength) {
    auto* screen = showOnly(new RegisterScreen(cubit));
    type(screen->nameField(), QStringLiteral("  Nour  "));
    type(screen->emailField(), QStringLiteral(" nour@shop.test "));
    type(screen->passwordField(), QStringLiteral("Secret1"));
    struct Case {
        const char* confirmation;
        QString expected;
    };
    const Case cases[] = {
        {"Sec", trKey("errors.short_password")},
        {"secret1", trKey("auth.passwordsDoNotMatch")},
        {"", trKey("errors.required_field")},
    };
    for (const Case& c : cases) {
        type(screen->confirmField(), QString::fromLatin1(c.confirmation));
        screen->registerButton()->click();
        EXPECT_EQ(screen->confirmField()->errorText(), c.expected) << c.confirmation;
    }
    TestEnv::flushEvents();
    EXPECT_TRUE(server.requestsTo("POST", "/auth/v1/signup").empty());

    type(screen->confirmField(), QStringLiteral("Secret1"));
    screen->registerButton()->click();
    ASSERT_TRUE(waitFor<EmailVerificationRequired>());
    const Json sent = Json::parse(server.requestsTo("POST", "/auth/v1/signup").back().body);
    EXPECT_EQ(sent.value("email", ""), "nour@shop.test");
    EXPECT_EQ(sent.at("data"), (Json{{"name", "Nour"}}));

    // The same address again while unconfirmed: the rate limit's sentence, values kept.
    screen->registerButton()->click();
    ASSERT_TRUE(waitFor<auth::AuthError>());
    EXPECT_EQ(message(), trKey("auth.errors.rateLimited"));
    EXPECT_EQ(screen->nameField()->text(), QStringLiteral("  Nour  "));
}

TEST_F(AuthScreenFixture, TheVerificationScreenResendsAndEscapeLeadsToSignIn) {
    server.addUser("new@shop.test", "secret-1", false);
    auto* screen = showOnly(new EmailVerificationScreen(cubit, QStringLiteral("new@shop.test")));
    rootNavigatorKey().push(new QWidget);  // a screen over it takes the keys
    QTest::keyClick(rootNavigatorKey().currentPage(), Qt::Key_Escape);
    EXPECT_EQ(rootNavigatorKey().depth(), 2);
    rootNavigatorKey().pop();

    screen->resendButton()->click();
    ASSERT_TRUE(waitFor<EmailVerificationRequired>());
    EXPECT_EQ(message(),
              trKey("auth.verificationEmailSent", {{QStringLiteral("email"), QStringLiteral("new@shop.test")}}));
    EXPECT_EQ(server.lastEmail("new@shop.test")->type, "signup");

    screen->setFocus();
    QTest::keyClick(screen, Qt::Key_Escape);
    EXPECT_EQ(rootNavigatorKey().depth(), 1);
    EXPECT_NE(qobject_cast<LoginScreen*>(rootNavigatorKey().currentPage()), nullptr);
    // Going back signs nobody out.
    EXPECT_TRUE(holds<EmailVerificationRequired>(cubit->state()));
}

TEST_F(AuthScreenFixture, AResetRequestShowsItsDialogAndBackToSignInLeavesTwoLevels) {
    server.addUser("ann@shop.test", "secret-1");
    auto* login = showOnly(new LoginScreen(cubit));
    login->forgotButton()->click();
    auto* forgot = qobject_cast<ForgotPasswordScreen*>(rootNavigatorKey().currentPage());
    ASSERT_NE(forgot, nullptr);

    forgot->resetButton()->click();
    EXPECT_EQ(forgot->emailField()->errorText(), trKey("errors.required_field"));
    type(forgot->emailField(), QStringLiteral(" ann@shop.test "));
    forgot->resetButton()->click();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return forgot->successDialog() && forgot->successDialog()->isVisible(); }));
    EXPECT_EQ(Json::parse(server.requestsTo("POST", "/auth/v1/recover").back().body).value("email", ""),
              "ann@shop.test");

    // Escape closes the dialog only.
    QTest::keyClick(forgot->successDialog(), Qt::Key_Escape);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !forgot->successDialog(); }));
    EXPECT_EQ(rootNavigatorKey().currentPage(), forgot);
    EXPECT_EQ(forgot->emailField()->text(), QStringLiteral(" ann@shop.test "));

    // Sending again within the minute: the sentence in the message bar.
    forgot->resetButton()->click();
    ASSERT_TRUE(waitFor<auth::AuthError>());
    EXPECT_EQ(message(), trKey("auth.errors.rateLimited"));

    server.advanceClock(std::chrono::seconds(61));
    forgot->resetButton()->click();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return forgot->successDialog() && forgot->successDialog()->isVisible(); }));
    forgot->successDialog()->findChild<AppButton*>(QStringLiteral("AuthDialogButton"))->click();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return rootNavigatorKey().currentPage() == login; }));
    EXPECT_EQ(rootNavigatorKey().depth(), 1);
}

TEST_F(AuthScreenFixture, TheNewPasswordIsCheckedSentAsTypedAndConfirmedByADialog) {
    server.addUser("ann@shop.test", "secret-1");
    TestEnv::wait(client->signInWithPassword(QStringLiteral("ann@shop.test"), QStringLiteral("secret-1")));
    auto* screen = showOnly(new ResetPasswordScreen(cubit));
    EXPECT_EQ(screen->page()->backButton(), nullptr);

    type(screen->passwordField(), QStringLiteral("      "));
    type(screen->confirmField(), QStringLiteral("      "));
    screen->updateButton()->click();
    EXPECT_EQ(screen->passwordField()->errorText(), trKey("errors.required_field"));
    type(screen->passwordField(), QStringLiteral(" new Pass "));
    type(screen->confirmField(), QStringLiteral(" new pass "));
    screen->updateButton()->click();
    EXPECT_EQ(screen->confirmField()->errorText(), trKey("auth.passwordsDoNotMatch"));
    TestEnv::flushEvents();
    EXPECT_TRUE(server.requestsTo("PUT", "/auth/v1/user").empty());

    // The same password as before: the service's refusal, mapped.
    type(screen->passwordField(), QStringLiteral("secret-1"));
    type(screen->confirmField(), QStringLiteral("secret-1"));
    screen->updateButton()->click();
    ASSERT_TRUE(waitFor<auth::AuthError>());
    EXPECT_EQ(message(), trKey("auth.errors.samePassword"));

    type(screen->passwordField(), QStringLiteral(" new Pass "));
    type(screen->confirmField(), QStringLiteral(" new Pass "));
    screen->updateButton()->click();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return screen->successDialog() && screen->successDialog()->isVisible(); }));
    EXPECT_EQ(server.userPassword("ann@shop.test"), " new Pass ");

    // A click outside does nothing; Escape leads to the sign-in screen alone.
    AppDialog* dialog = screen->successDialog();
    QTest::mouseClick(dialog, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog->isVisible());
    QTest::keyClick(dialog, Qt::Key_Escape);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return qobject_cast<LoginScreen*>(rootNavigatorKey().currentPage()); }));
    EXPECT_EQ(rootNavigatorKey().depth(), 1);
    EXPECT_TRUE(client->currentSession().has_value());
}

}  // namespace
