#include "app/window_placement.h"

#include "core/storage/preference_store.h"
#include "support/test_env.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

using WindowPlacement::Placement;

namespace {

// The window with its frame lies on the screen's available area.
bool onScreen(const QRect& inside, const QRect& available) {
    return available.contains(inside.marginsAdded(WindowPlacement::kFrame));
}

}  // namespace

TEST(WindowPlacement, TheWindowFitsTheScreenItOpensOn) {
    struct Case {
        const char* name;
        std::optional<Placement> remembered;
        QRect available;
        QSize size;
        std::optional<QPoint> at;  // where it opens, when it stays where it was
        bool maximized;
    };
    const QRect laptop(0, 0, 1366, 728);  // 1366 × 768 less a panel of 40
    const QRect wide(0, 0, 1920, 1040);
    const QRect second(1920, 0, 1920, 1080);
    const Case cases[] = {
        {"first start, small screen", std::nullopt, laptop, {1280, 688}, std::nullopt, false},
        {"first start, large screen", std::nullopt, wide, {1280, 720}, std::nullopt, false},
        {"left as it was", Placement{{200, 100, 1400, 800}, false}, wide, {1400, 800}, QPoint(200, 100), false},
        {"larger than the screen now", Placement{{0, 0, 1900, 1000}, false}, laptop, {1358, 688}, std::nullopt, false},
        {"half off the screen", Placement{{1500, 900, 1200, 700}, false}, wide, {1200, 700}, std::nullopt, false},
        {"on the second screen", Placement{{2000, 100, 1300, 800}, true}, second, {1300, 800}, QPoint(2000, 100), true},
        {"below the minimum", Placement{{100, 100, 600, 400}, false}, wide, {1050, 680}, QPoint(100, 100), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Placement placed = WindowPlacement::fit(c.remembered, c.available);
        EXPECT_EQ(placed.geometry.size(), c.size);
        EXPECT_TRUE(onScreen(placed.geometry, c.available)) << placed.geometry.x() << "," << placed.geometry.y();
        if (c.at) {
            EXPECT_EQ(placed.geometry.topLeft(), *c.at);
        }
        EXPECT_EQ(placed.maximized, c.maximized);
    }
    // A first start is centred.
    const QRect first = WindowPlacement::fit(std::nullopt, wide).geometry;
    EXPECT_LE(std::abs(first.center().x() - wide.center().x()), 4);
    // A screen smaller than the minimum lowers it.
    EXPECT_EQ(WindowPlacement::minimumFor(QRect(0, 0, 1024, 600)), QSize(1016, 560));
    EXPECT_EQ(WindowPlacement::minimumFor(laptop), WindowPlacement::kMinimum);
}

TEST(WindowPlacement, TheNextStartOpensWhereTheWindowWasLeft) {
    PreferenceStore::instance().remove(QStringLiteral("window_placement"));
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect available = screen->availableGeometry();

    auto first = std::make_unique<QWidget>();
    WindowPlacement::restore(first.get());
    first->show();
    EXPECT_TRUE(onScreen(first->geometry(), available));
    EXPECT_FALSE(first->isMaximized());
    // Moved to the bottom right corner of the room the screen leaves.
    const QRect room = available.marginsRemoved(WindowPlacement::kFrame);
    QRect moved(QPoint(), WindowPlacement::minimumFor(available));
    moved.moveBottomRight(room.bottomRight());
    ASSERT_NE(moved, first->geometry());
    first->setGeometry(moved);
    first->close();
    ASSERT_TRUE(WindowPlacement::load().has_value());
    EXPECT_EQ(WindowPlacement::load()->geometry, moved);

    auto second = std::make_unique<QWidget>();
    WindowPlacement::restore(second.get());
    EXPECT_EQ(second->geometry(), moved);
    second->show();
    second->setWindowState(Qt::WindowMaximized);
    TestEnv::flushEvents();
    second->close();
    const std::optional<Placement> maximized = WindowPlacement::load();
    ASSERT_TRUE(maximized.has_value());
    EXPECT_TRUE(maximized->maximized);
    EXPECT_EQ(maximized->geometry, moved);  // the size it returns to

    auto third = std::make_unique<QWidget>();
    WindowPlacement::restore(third.get());
    third->show();
    EXPECT_TRUE(third->isMaximized());
    PreferenceStore::instance().remove(QStringLiteral("window_placement"));
}
