/*
 * Checks the scale factors computed from the window size against a 390x844 design. The first test
 * sets sizes directly on the shared instance, the second lets it follow a real window and counts
 * its change signals. Both leave the instance at 1280x720 for later tests.
 */
#include "core/widgets/screen_scale.h"
#include "core/widgets/kit_test_helpers.h"

#include <gtest/gtest.h>

TEST(ScreenScale, FactorsFollowTheWindowAgainstTheDesignSize) {
    struct Case {
        QSize window;
        qreal w, h, r;
    };
    // The radius and text factors are the smaller of the other two. At 300x900 that is the
    // width's, 300 / 390, and at 1280x720 the height's.
    const Case cases[] = {{QSize(390, 844), 1.0, 1.0, 1.0},
                          {QSize(1280, 720), 1280 / 390.0, 720 / 844.0, 720 / 844.0},
                          // the height counts as at least 700
                          {QSize(1050, 600), 1050 / 390.0, 700 / 844.0, 700 / 844.0},
                          {QSize(300, 900), 300 / 390.0, 900 / 844.0, 300 / 390.0}};
    ScreenScale& scale = ScreenScale::instance();
    for (const Case& c : cases) {
        scale.setWindowSize(c.window);
        EXPECT_DOUBLE_EQ(scale.widthFactor(), c.w);
        EXPECT_DOUBLE_EQ(scale.heightFactor(), c.h);
        EXPECT_DOUBLE_EQ(scale.radiusFactor(), c.r);
        EXPECT_DOUBLE_EQ(scale.w(10), 10 * c.w);
        EXPECT_DOUBLE_EQ(scale.h(10), 10 * c.h);
        EXPECT_DOUBLE_EQ(scale.r(10), 10 * c.r);
        // font sizes go with the width
        EXPECT_DOUBLE_EQ(scale.sp(10), 10 * c.w);
        EXPECT_DOUBLE_EQ(scale.textFactor(), c.r);
    }
    scale.setWindowSize(QSize(1280, 720));
}

TEST(ScreenScale, RecomputesWhenTheTrackedWindowResizes) {
    KitTest::Window window(QSize(1280, 720));
    int changes = 0;
    // Declared after the counter, so the connection ends before the counter and the window go
    // away.
    QObject context;
    QObject::connect(&ScreenScale::instance(), &ScreenScale::changed, &context, [&] { ++changes; });
    window.resize(QSize(1600, 900));
    EXPECT_EQ(ScreenScale::instance().windowSize(), QSize(1600, 900));
    EXPECT_EQ(changes, 1);
}
