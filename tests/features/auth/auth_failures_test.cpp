#include "auth_screen_fixture.h"

#include "core/localization/locale_texts.h"
#include "core/localization/localization.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_snack_bar.h"
#include "features/auth/presentation/screens/forgot_password_screen.h"
#include "features/auth/presentation/screens/login_screen.h"
#include "features/auth/presentation/screens/register_screen.h"
#include "features/auth/presentation/widgets/auth_form_parts.h"

using namespace auth;
using namespace std::chrono_literals;

namespace {

// The account screens while the service misbehaves, driven by the local server's faults.
class AuthFailures : public AuthScreenFixture {
protected:
    void TearDown() override {
        Localization::instance().setLocale(QStringLiteral("en"));
        AuthScreenFixture::TearDown();
    }

    // A window of its own, so that the screen's message shows at once and not behind the
    // previous row's.
    void freshWindow() {
        rootNavigatorKey().replaceAll(new QWidget);
        QCoreApplication::processEvents();
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        stack = new QStackedWidget(window.get());
        layout->addWidget(stack);
        window->resize(1280, 720);
        rootNavigatorKey().attach(stack);
        rootNavigatorKey().replaceAll(new QWidget);
        window->show();
    }

    struct Screen {
        const char* path;
        // Shows the screen with its form filled in and answers its action button.
        std::function<AppButton*(AuthFailures&)> open;
    };
    static const std::vector<Screen>& screens() {
        static const std::vector<Screen> all{
            {"/auth/v1/token",
             [](AuthFailures& t) -> AppButton* {
                 auto* login = t.showOnly(new LoginScreen(t.cubit));
                 type(login->emailField(), QStringLiteral("ann@shop.test"));
                 type(login->passwordField(), QStringLiteral("secret-1"));
                 return login->loginButton();
             }},
            {"/auth/v1/signup",
             [](AuthFailures& t) -> AppButton* {
                 auto* screen = t.showOnly(new RegisterScreen(t.cubit));
                 type(screen->nameField(), QStringLiteral("Nour"));
                 type(screen->emailField(), QStringLiteral("nour@shop.test"));
                 type(screen->passwordField(), QStringLiteral("secret-1"));
                 type(screen->confirmField(), QStringLiteral("secret-1"));
                 return screen->registerButton();
             }},
            {"/auth/v1/recover",
             [](AuthFailures& t) -> AppButton* {
                 auto* login = t.showOnly(new LoginScreen(t.cubit));
                 login->forgotButton()->click();
                 auto* forgot = qobject_cast<ForgotPasswordScreen*>(rootNavigatorKey().currentPage());
                 type(forgot->emailField(), QStringLiteral("ann@shop.test"));
                 return forgot->resetButton();
             }},
        };
        return all;
    }
};

// Each account call meets each fault, in both languages: the message names what went
// wrong in the screen's language, a rate limit holds the button for the wait the service
// asked for, and the server saw the request once.
TEST_F(AuthFailures, EachCallAndFaultShowsItsOwnMessageAndSendsOnce) {
    server.addUser("ann@shop.test", "secret-1");
    server.setSlowDelay(5s);  // far past the short deadline, and frees the server's thread soon
    using Fault = BackendTestServer::Fault;
    struct Case {
        std::optional<Fault> fault;  // none: a 429 asking to wait 2 seconds
        std::function<QString()> expected;
    };
    const Case cases[] = {
        {Fault::serverError, [] { return trKey("auth.errors.serverError"); }},
        {Fault::malformed, [] { return trKey("auth.errors.badAnswer"); }},
        {Fault::slow, [] { return trKey("auth.errors.timeout"); }},
        {Fault::dropped, [] { return trKey("auth.errors.noConnection"); }},
        {std::nullopt, [] { return trPlural("auth.errors.rateLimitedWait", 2); }},
    };
    QString english;
    for (const char* locale : {"en", "ar"}) {
        Localization::instance().setLocale(QString::fromLatin1(locale));
        for (const Screen& screen : screens()) {
            for (const Case& c : cases) {
                const bool timesOut = c.fault == Fault::slow;
                const std::string label = std::string(locale) + " " + screen.path + " " + c.expected().toStdString();
                server.clearFaults();
                server.clearRequests();
                if (c.fault)
                    server.setFault(*c.fault, screen.path, "POST");
                else
                    server.failRequest("POST", screen.path, 429, "over_request_rate_limit", "Too many requests", "2");
                // The code is handed its deadline: short only where the answer never comes.
                useTimeout(timesOut ? 300ms : std::chrono::milliseconds(TestEnv::kHungTestMs));
                freshWindow();
                AppButton* button = screen.open(*this);
                button->click();
                ASSERT_TRUE(waitFor<auth::AuthError>()) << label;
                ASSERT_TRUE(TestEnv::waitUntil([&] { return TestEnv::lastMessage(window.get()) == c.expected(); }))
                    << label << " shows " << TestEnv::lastMessage(window.get()).toStdString();
                EXPECT_EQ(button->hasAction(), c.fault.has_value()) << label;
                EXPECT_EQ(server.requestsTo("POST", screen.path).size(), 1u) << label;
            }
        }
        if (QLatin1String(locale) == QLatin1String("en")) english = trKey("auth.errors.timeout");
    }
    EXPECT_NE(trKey("auth.errors.timeout"), english);  // the Arabic text, not the English one
}

TEST_F(AuthFailures, TheHeldButtonComesBackAndATryAfterTheServiceRecoversGoesThrough) {
    server.addUser("ann@shop.test", "secret-1");
    server.failRequest("POST", "/auth/v1/token", 429, "over_request_rate_limit", "Too many requests", "1");
    auto* login = showOnly(new LoginScreen(cubit));
    type(login->emailField(), QStringLiteral("ann@shop.test"));
    type(login->passwordField(), QStringLiteral("secret-1"));
    login->loginButton()->click();
    ASSERT_TRUE(waitFor<auth::AuthError>());
    EXPECT_FALSE(login->loginButton()->isEnabled());
    // Enter in a field does not get past the hold either.
    QTest::keyClick(editor(login->passwordField()), Qt::Key_Return);
    TestEnv::flushEvents();
    EXPECT_EQ(tokenRequests(), 1);

    server.clearFaults();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return login->loginButton()->isEnabled(); }));
    login->loginButton()->click();
    ASSERT_TRUE(waitFor<Authenticated>());
    EXPECT_EQ(tokenRequests(), 2);
}

// The sign-up form scrolls so that its way back to the sign-in screen is not under the
// floating message, at the usual window sizes and in both languages.
TEST_F(AuthFailures, OnSignUpTheMessageLeavesTheSignInLinkFree) {
    server.setFault(BackendTestServer::Fault::serverError, "/auth/v1/signup");
    for (const char* locale : {"en", "ar"}) {
        Localization::instance().setLocale(QString::fromLatin1(locale));
        for (const QSize size : {QSize(1280, 720), QSize(1050, 680), QSize(960, 720), QSize(760, 560)}) {
            freshWindow();
            window->resize(size);
            AppButton* button = screens()[1].open(*this);
            auto* screen = qobject_cast<RegisterScreen*>(rootNavigatorKey().currentPage());
            button->click();
            ASSERT_TRUE(waitFor<auth::AuthError>());
            QWidget* message = AppSnackBar::current(window.get());
            ASSERT_NE(message, nullptr);
            const QRect shown = message->geometry();
            auto linkArea = [&] {
                QWidget* link = screen->loginButton();
                return QRect(link->mapTo(window.get(), QPoint(0, 0)), link->size());
            };
            const QRect link = linkArea();
            EXPECT_FALSE(link.intersects(shown))
                << locale << " " << size.width() << "x" << size.height() << ": link at " << link.y() << "+"
                << link.height() << ", message at " << shown.y() << "+" << shown.height();
            EXPECT_TRUE(window->rect().contains(linkArea()));
        }
    }
}

}  // namespace
