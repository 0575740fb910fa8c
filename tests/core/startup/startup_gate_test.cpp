#include "core/startup/startup_gate.h"
#include "core/widgets/screen_scale.h"
#include "core/widgets/splash_screen.h"
#include "support/test_env.h"

#include <QCoro/QCoroTimer>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QCoro::Task<bool> answerAfter(int ms, bool value) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
    co_return value;
}

struct Built {
    int online = 0;
    int offline = 0;
    bool firstRun = false;
};

StartupGate::Roads roads(std::shared_ptr<Built> built, int ms, bool reachable) {
    StartupGate::Roads r;
    r.online = [built](bool isFirstRun) {
        ++built->online;
        built->firstRun = isFirstRun;
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("OnlineRoad"));
        return page;
    };
    r.offline = [built] {
        ++built->offline;
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("OfflineRoad"));
        return page;
    };
    r.hasConnectivity = [ms, reachable] { return answerAfter(ms, reachable); };
    return r;
}

}  // namespace

TEST(StartupGate, ShowsTheSplashUntilTheProbeAnswersThenTakesItsRoad) {
    struct Case {
        bool reachable;
        bool firstRun;
        const char* road;
    };
    for (const Case c :
         {Case{false, true, "OfflineRoad"}, Case{true, true, "OnlineRoad"}, Case{true, false, "OnlineRoad"}}) {
        auto built = std::make_shared<Built>();
        StartupGate gate(c.firstRun, roads(built, 100, c.reachable));
        EXPECT_EQ(gate.answer(), StartupGate::Answer::pending);
        EXPECT_NE(qobject_cast<SplashScreen*>(gate.currentView()), nullptr);
        ASSERT_TRUE(TestEnv::waitUntil([&] { return gate.answer() != StartupGate::Answer::pending; }));
        EXPECT_EQ(gate.answer(), c.reachable ? StartupGate::Answer::yes : StartupGate::Answer::no);
        ASSERT_NE(gate.currentView(), nullptr);
        EXPECT_EQ(gate.currentView()->objectName(), QString::fromLatin1(c.road));
        // The splash screen and its animations are gone with it.
        EXPECT_TRUE(gate.findChildren<SplashScreen*>().isEmpty());
        EXPECT_EQ(built->online + built->offline, 1);
        // The offline road never asks whether this is a first run.
        if (c.reachable) {
            EXPECT_EQ(built->firstRun, c.firstRun);
        }
    }
}

TEST(StartupGate, AGateRemovedBeforeTheAnswerBuildsNothing) {
    auto built = std::make_shared<Built>();
    auto* gate = new StartupGate(false, roads(built, 50, false));
    delete gate;
    QTimer wait;
    wait.setSingleShot(true);
    wait.start(150);
    TestEnv::waitUntil([&] { return !wait.isActive(); });
    EXPECT_EQ(built->online + built->offline, 0);
}

TEST(SplashScreen, AnimatesItsLogoWithinItsLimits) {
    for (const QSize size : {QSize(300, 700), QSize(1280, 720), QSize(3000, 1600)}) {
        ScreenScale::instance().setWindowSize(size);
        EXPECT_GE(SplashScreen::logoSide(), 60.0);
        EXPECT_LE(SplashScreen::logoSide(), 100.0);
    }
    ScreenScale::instance().setWindowSize({1280, 720});
    SplashScreen splash;
    splash.resize(800, 600);
    splash.show();
    EXPECT_NEAR(splash.logoScale(), 0.7, 0.05);
    EXPECT_NEAR(splash.logoOpacity(), 0.0, 0.05);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return splash.progressOpacity() >= 1.0; }));
    EXPECT_DOUBLE_EQ(splash.logoScale(), 1.0);
    EXPECT_DOUBLE_EQ(splash.logoOpacity(), 1.0);
    EXPECT_GE(splash.pulseScale(), 0.95);
    EXPECT_LE(splash.pulseScale(), 1.08);
}
