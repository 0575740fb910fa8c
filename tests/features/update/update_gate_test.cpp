#include "update_test_fixture.h"

#include "core/localization/localization.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/splash_screen.h"
#include "features/update/presentation/dialogs/optional_update_dialog.h"
#include "features/update/presentation/screens/update_gate.h"
#include "features/update/presentation/screens/update_required_screen.h"
#include "features/update/presentation/widgets/update_download_link.h"

#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

using Json = nlohmann::ordered_json;

// Records the links handed to the system instead of opening them.
class LinkWatch {
public:
    LinkWatch() {
        previous_ = UpdateDownloadLink::setOpener([this](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
    }
    ~LinkWatch() { UpdateDownloadLink::setOpener(previous_); }
    std::vector<QUrl> opened;

private:
    UpdateDownloadLink::Opener previous_;
};

class UpdateGateTest : public UpdateFixture {
protected:
    void SetUp() override {
        UpdateFixture::SetUp();
        window.resize(1000, 700);
        window.show();
    }
    void TearDown() override {
        delete gate.data();
        UpdateFixture::TearDown();
    }

    UpdateGate* makeGate() {
        auto* made = new UpdateGate(
            [this] {
                ++childBuilds;
                auto* child = new QWidget;
                child->setObjectName(QStringLiteral("child"));
                return child;
            },
            std::make_shared<UpdateCubit>(repository), &window);
        made->resize(window.size());
        made->show();
        gate = made;
        return made;
    }
    bool settled() const {
        return gate && !std::holds_alternative<UpdateInitial>(gate->cubit()->state()) &&
               !std::holds_alternative<UpdateChecking>(gate->cubit()->state());
    }
    OptionalUpdateDialog* dialog() const { return window.findChild<OptionalUpdateDialog*>(); }

    QWidget window;
    QPointer<UpdateGate> gate;
    int childBuilds = 0;
};

TEST_F(UpdateGateTest, NoPublishedRowShowsTheChildAfterTheSplash) {
    UpdateGate* shown = makeGate();
    EXPECT_TRUE(qobject_cast<SplashScreen*>(shown->currentView()));
    EXPECT_EQ(childBuilds, 0);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return settled(); }));
    EXPECT_TRUE(std::holds_alternative<UpdateUpToDate>(shown->cubit()->state()));
    EXPECT_EQ(shown->currentView()->objectName(), QStringLiteral("child"));
    EXPECT_EQ(childBuilds, 1);
    TestEnv::flushEvents();
    EXPECT_EQ(dialog(), nullptr);
    const QString log = TestEnv::readDebugLog();
    for (const char* line :
         {"[UpdateGate] initState called", "[UpdateGate] calling checkForUpdate()",
          "[UpdateGate] rendering SplashScreen (waiting)", "[UpdateGate] builder saw state: UpdateUpToDate"})
        EXPECT_TRUE(log.contains(QString::fromLatin1(line))) << line;
}

TEST_F(UpdateGateTest, TheChildIsShownWhateverFails) {
    installed.reset();
    makeGate();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return settled(); }));
    EXPECT_TRUE(std::holds_alternative<UpdateCheckFailed>(gate->cubit()->state()));
    EXPECT_EQ(gate->currentView()->objectName(), QStringLiteral("child"));

    delete gate.data();
    installed = QStringLiteral("1.0.0");
    server.setFault(BackendTestServer::Fault::serverError, "/rest/v1/app_versions");
    publish("9.0.0", "9.0.0");
    makeGate();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return settled(); }));
    EXPECT_TRUE(std::holds_alternative<UpdateUpToDate>(gate->cubit()->state()));
    EXPECT_EQ(gate->currentView()->objectName(), QStringLiteral("child"));
    EXPECT_EQ(versionRequests(), 1u);

    // A later gate of the same process (after signing in) takes the failed check's answer
    // without asking again, even once the backend answers.
    delete gate.data();
    server.setFault(BackendTestServer::Fault::none, "/rest/v1/app_versions");
    makeGate();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return settled(); }));
    EXPECT_TRUE(std::holds_alternative<UpdateUpToDate>(gate->cubit()->state()));
    EXPECT_EQ(gate->currentView()->objectName(), QStringLiteral("child"));
    EXPECT_EQ(versionRequests(), 1u);
}

TEST_F(UpdateGateTest, BelowTheMinimumBlocksAndNeverBuildsTheChild) {
    LinkWatch links;
    installed = QStringLiteral("1.2.0");
    publish("1.3.0", "1.4.0", "https://example.com/setup.exe", "  Important fixes  ");
    makeGate();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return settled(); }));
    auto* screen = qobject_cast<UpdateRequiredScreen*>(gate->currentView());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(childBuilds, 0);
    EXPECT_FALSE(screen->unavailableLabel()->isVisibleTo(screen));
    EXPECT_TRUE(screen->notesSection()->isVisibleTo(screen));
    QStringList values;
    for (AppLabel* label : screen->findChildren<AppLabel*>(QStringLiteral("versionValue"))) values << label->text();
    EXPECT_EQ(values, (QStringList{"1.2.0", "1.3.0"}));

    // Nothing leads away from it.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(screen, &escape);
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Back, Qt::NoModifier);
    QCoreApplication::sendEvent(screen, &back);
    EXPECT_EQ(gate->currentView(), screen);

    screen->downloadButton()->click();
    ASSERT_EQ(links.opened.size(), 1u);
    EXPECT_EQ(links.opened[0], QUrl(QStringLiteral("https://example.com/setup.exe")));
    EXPECT_EQ(gate->currentView(), screen);  // the screen stays
    EXPECT_EQ(childBuilds, 0);
    EXPECT_TRUE(
        TestEnv::readDebugLog().contains(QStringLiteral("[UpdateGate] rendering UpdateRequiredScreen (BLOCKED)")));
}

TEST_F(UpdateGateTest, ANewerVersionIsOfferedOnceOverTheChild) {
    LinkWatch links;
    installed = QStringLiteral("1.2.0");
    publish("1.0.0", "1.2.1", "https://example.com/setup.exe", "   ");
    makeGate();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return dialog() != nullptr && dialog()->isVisible(); }));
    EXPECT_EQ(gate->currentView()->objectName(), QStringLiteral("child"));
    OptionalUpdateDialog* offer = dialog();
    EXPECT_EQ(offer->messageLabel()->text(),
              trKey("update.optionalMessage", {{"currentVersion", "1.2.0"}, {"latestVersion", "1.2.1"}}));
    EXPECT_FALSE(offer->notesSection()->isVisibleTo(offer));  // blank notes
    EXPECT_FALSE(offer->unavailableLabel()->isVisibleTo(offer));
    offer->laterButton()->click();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return dialog() == nullptr; }));
    EXPECT_TRUE(links.opened.empty());
    EXPECT_TRUE(gate->optionalDialogShown());
    TestEnv::flushEvents();
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(childBuilds, 1);

    // "Update now" opens the link and closes the dialog.
    delete gate.data();
    makeGate();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return dialog() != nullptr && dialog()->isVisible(); }));
    dialog()->updateNowButton()->click();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return dialog() == nullptr; }));
    ASSERT_EQ(links.opened.size(), 1u);
    EXPECT_EQ(links.opened[0].host(), QStringLiteral("example.com"));
    EXPECT_EQ(versionRequests(), 1u);  // the second gate decided on the kept row
}

TEST_F(UpdateGateTest, OnlyHttpsLinksAreOpened) {
    LinkWatch links;
    const Json refused[] = {nullptr,
                            "",
                            "   ",
                            "file:///C:/Windows/System32/calc.exe",
                            "corvanedesk://x",
                            "http://example.com/setup.exe",
                            "javascript:alert(1)",
                            "https://"};
    for (const Json& url : refused) {
        SCOPED_TRACE(url.dump());
        UpdateRequiredScreen screen(QStringLiteral("1.0.0"), QStringLiteral("2.0.0"), std::nullopt,
                                    url.is_null() ? std::nullopt : std::optional<QString>(QString::fromStdString(url)));
        EXPECT_TRUE(screen.unavailableLabel()->isVisibleTo(&screen));
        EXPECT_EQ(screen.unavailableLabel()->text(), trKey("update.downloadUnavailable"));
        screen.downloadButton()->click();

        QWidget host;
        auto* offer = new OptionalUpdateDialog(
            QStringLiteral("1.0.0"), QStringLiteral("1.1.0"), std::nullopt,
            url.is_null() ? std::nullopt : std::optional<QString>(QString::fromStdString(url)), &host);
        offer->open();
        EXPECT_TRUE(offer->unavailableLabel()->isVisibleTo(offer));
        offer->updateNowButton()->click();
        EXPECT_TRUE(offer->isVisible());  // nothing happens
    }
    EXPECT_TRUE(links.opened.empty());

    EXPECT_TRUE(UpdateDownloadLink::usable(QStringLiteral(" https://example.com/a.exe ")));
    EXPECT_TRUE(UpdateDownloadLink::usable(QStringLiteral("HTTPS://example.com/a.exe")));
}

}  // namespace
