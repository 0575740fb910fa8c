// Geometry of the three report charts, computed without a screen.

#include "core/localization/localization.h"
#include "features/reports/presentation/widgets/report_charts.h"
#include "support/test_env.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace reports;

namespace {

QStringList gridLabels(const TrendScene& scene) {
    QStringList labels;
    for (const ChartGridLine& g : scene.grid) labels << g.label;
    return labels;
}

}  // namespace

TEST(ReportTrendChart, GridLabelsFromTheTopValue) {
    struct Case {
        std::vector<ChartPair> points;
        QStringList labels;
    };
    const std::vector<Case> cases = {
        {{{12500, 3000}, {4000, 900}}, {"13k", "8k", "4k", "0"}},
        {{{0, 0}, {0, 0}}, {"1", "1", "0", "0"}},
        {{{300, 120}}, {"300", "200", "100", "0"}},
        {{{-50, -80}}, {"1", "1", "0", "0"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gridLabels(TrendPainter::layout(c.points, QSizeF(400, 218))), c.labels)
            << c.labels.join(',').toStdString();
    }
}

TEST(ReportTrendChart, PointsSpreadFromTheValueMarginToTheRightEdge) {
    const TrendScene scene =
        TrendPainter::layout({{100, 40}, {50, 20}, {0, 0}}, QSizeF(436, 218), {"1 Mar", "2 Mar", "3 Mar"});
    // Plot: x from 36 to 436, height 200 above the day labels.
    ASSERT_EQ(scene.revenueLine.size(), 3);
    EXPECT_DOUBLE_EQ(scene.revenueLine[0].x(), 36);
    EXPECT_DOUBLE_EQ(scene.revenueLine[1].x(), 236);
    EXPECT_DOUBLE_EQ(scene.revenueLine[2].x(), 436);
    EXPECT_DOUBLE_EQ(scene.revenueLine[0].y(), 0);
    EXPECT_DOUBLE_EQ(scene.revenueLine[2].y(), 200);
    EXPECT_DOUBLE_EQ(scene.profitLine[0].y(), 120);
    ASSERT_EQ(scene.dayLabels.size(), 3u);
    EXPECT_EQ(scene.dayLabels[2].text, "3 Mar");
    // Centred under its point.
    EXPECT_DOUBLE_EQ(scene.dayLabels[1].topLeft.y(), 204);
    EXPECT_LT(scene.dayLabels[1].topLeft.x(), 236);
    EXPECT_GT(scene.dayLabels[1].topLeft.x(), 236 - 40);
    ASSERT_EQ(scene.grid.size(), 4u);
    EXPECT_EQ(scene.grid[1].line, QLineF(36, 200.0 / 3, 436, 200.0 / 3));
    EXPECT_EQ(scene.grid[1].labelTopLeft, QPointF(0, 200.0 / 3 - 6));
}

TEST(ReportTrendChart, OnePointStandsInTheMiddleWithoutAnArea) {
    const TrendScene scene = TrendPainter::layout({{80, 30}}, QSizeF(300, 118), {"5 Mar"});
    ASSERT_EQ(scene.revenueLine.size(), 1);
    EXPECT_DOUBLE_EQ(scene.revenueLine[0].x(), 36 + (300 - 36) / 2.0);
    ASSERT_EQ(scene.dayLabels.size(), 1u);
    EXPECT_EQ(scene.dayLabels[0].text, "5 Mar");
    // No slope down to the baseline: the day is drawn as a dot.
    EXPECT_TRUE(scene.revenueArea.isEmpty());
}

TEST(ReportTrendChart, ThirtyDaysLabelTheirDatesWithoutOverlap) {
    std::vector<ChartPair> days;
    QStringList labels;
    for (int d = 1; d <= 30; ++d) {
        days.push_back({double(d), 0});
        labels << QStringLiteral("%1 Apr").arg(d);
    }
    const TrendScene scene = TrendPainter::layout(days, QSizeF(500, 218), labels);
    ASSERT_GE(scene.dayLabels.size(), 3u);
    ASSERT_LT(scene.dayLabels.size(), 30u);
    EXPECT_EQ(scene.dayLabels.back().text, "30 Apr");
    for (std::size_t i = 1; i < scene.dayLabels.size(); ++i)
        EXPECT_GT(scene.dayLabels[i].topLeft.x(), scene.dayLabels[i - 1].topLeft.x() + 30) << i;
    for (const ChartText& label : scene.dayLabels) EXPECT_FALSE(label.text.startsWith('W'));
}

TEST(ReportTrendChart, LossDrawsBelowTheBaseline) {
    const TrendScene scene = TrendPainter::layout({{100, -50}, {100, 20}}, QSizeF(436, 218));
    EXPECT_GT(scene.profitLine[0].y(), 200);
    EXPECT_DOUBLE_EQ(scene.profitLine[0].y(), 300);
}

TEST(ReportTrendChart, EmptyInputDrawsNothing) {
    EXPECT_TRUE(TrendPainter::layout({}, QSizeF(400, 200)).grid.empty());
    RevenueTrendChart chart;
    EXPECT_EQ(chart.sizeHint(), QSize(0, 0));
}

TEST(ReportAreaChart, SeriesFillTheWholeBox) {
    const AreaScene scene = AreaPainter::layout({{10, 5}, {20, 0}}, QSizeF(300, 150));
    EXPECT_DOUBLE_EQ(scene.maxY, 20);
    ASSERT_EQ(scene.grid.size(), 4u);
    EXPECT_EQ(scene.grid[3], QLineF(0, 150, 300, 150));
    EXPECT_EQ(scene.inboundLine[0], QPointF(0, 75));
    EXPECT_EQ(scene.inboundLine[1], QPointF(300, 0));
    EXPECT_EQ(scene.outboundLine[1], QPointF(300, 150));
    EXPECT_EQ(scene.outboundArea.first(), QPointF(0, 150));
    EXPECT_EQ(scene.outboundArea.last(), QPointF(300, 150));
    const AreaScene single = AreaPainter::layout({{4, 2}}, QSizeF(300, 150));
    EXPECT_EQ(single.inboundLine[0].x(), 0);
}

TEST(ReportDonutChart, SweepsPercentsAndPalette) {
    const std::vector<ChartSlice> slices = {{"Drinks", 3}, {"Snacks", 1}};
    const DonutScene scene = DonutPainter::layout(slices, QRectF(0, 0, 200, 200));
    ASSERT_EQ(scene.arcs.size(), 2u);
    EXPECT_DOUBLE_EQ(scene.arcs[0].startDegrees, -90);
    EXPECT_DOUBLE_EQ(scene.arcs[0].sweepDegrees, 270);
    EXPECT_DOUBLE_EQ(scene.arcs[1].startDegrees, 180);
    EXPECT_DOUBLE_EQ(scene.arcs[1].sweepDegrees, 90);
    EXPECT_EQ(DonutPainter::percents(slices), (std::vector<int>{75, 25}));
    // Ring thickness 0.38 r, drawn along the circle of radius r - t / 2.
    EXPECT_DOUBLE_EQ(scene.thickness, 38);
    EXPECT_DOUBLE_EQ(scene.ringRect.width(), 2 * (100 - 19));
    EXPECT_EQ(scene.ringRect.center(), QPointF(100, 100));

    const std::vector<ChartSlice> five = {{"a", 1}, {"b", 1}, {"c", 1}, {"d", 1}, {"e", 1}};
    const DonutScene wrapped = DonutPainter::layout(five, QRectF(0, 0, 100, 100));
    EXPECT_EQ(wrapped.arcs[4].color, QColor::fromRgba(0xFF0041C8));
    EXPECT_EQ(wrapped.arcs[1].color, QColor::fromRgba(0xFF3B6BFF));
}

TEST(ReportDonutChart, AllZeroSlicesShowOnlyTheTrackAndZeroPercent) {
    const std::vector<ChartSlice> slices = {{"a", 0}, {"b", 0}};
    const DonutScene scene = DonutPainter::layout(slices, QRectF(0, 0, 100, 100));
    for (const DonutArc& arc : scene.arcs) EXPECT_DOUBLE_EQ(arc.sweepDegrees, 0);
    EXPECT_EQ(DonutPainter::percents(slices), (std::vector<int>{0, 0}));
    CategoryValuePieChart chart(slices, 0);
    EXPECT_EQ(chart.legendTexts().first(),
              trKey("reports.workspace.legendPercent", {{"category", "a"}, {"percent", "0"}}));
}

TEST(ReportDonutChart, KeepsASquareAboveTheLegend) {
    CategoryValuePieChart chart({{"Drinks", 3}, {"Snacks", 1}}, 4000);
    chart.resize(500, 300);
    const QRectF square = chart.donutSquare();
    EXPECT_DOUBLE_EQ(square.width(), square.height());
    EXPECT_LT(square.bottom(), 300 - 12);
    EXPECT_DOUBLE_EQ(square.center().x(), 250);
}

TEST(ReportChartRepaint, SameValuesDoNotRepaintNewValuesDo) {
    RevenueTrendChart chart({{10, 5}, {20, 8}});
    chart.resize(300, 200);
    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart, TestEnv::kHungTestMs));
    QApplication::processEvents();
    const int first = chart.paintCount();
    ASSERT_GT(first, 0);
    chart.setPoints({{10, 5}, {20, 8}});
    TestEnv::flushEvents();
    EXPECT_EQ(chart.paintCount(), first);
    chart.setPoints({{10, 5}, {25, 8}});
    EXPECT_TRUE(TestEnv::waitUntil([&] { return chart.paintCount() > first; }));
}
