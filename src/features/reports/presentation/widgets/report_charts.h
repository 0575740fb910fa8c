#pragma once

#include "core/theme/app_theme_colors.h"

#include <QColor>
#include <QLineF>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

class QPainter;

namespace reports {

// One day of a two-series chart: revenue and profit, or inbound and outbound.
struct ChartPair {
    double first = 0;
    double second = 0;
    bool operator==(const ChartPair&) const = default;
};

struct ChartSlice {
    QString label;
    double value = 0;
    bool operator==(const ChartSlice&) const = default;
};

// The chart inputs from any record with two numeric fields, or a name and a value.
template <typename Container, typename T>
std::vector<ChartPair> chartPairs(const Container& points, double T::*first, double T::*second) {
    std::vector<ChartPair> out;
    out.reserve(points.size());
    for (const T& p : points) out.push_back({p.*first, p.*second});
    return out;
}
template <typename Container, typename T>
std::vector<ChartSlice> chartSlices(const Container& slices, QString T::*label, double T::*value) {
    std::vector<ChartSlice> out;
    out.reserve(slices.size());
    for (const T& s : slices) out.push_back({s.*label, s.*value});
    return out;
}

// The largest value of both series, at least from 0; 1 when that is not above 0.
double chartMaxY(const std::vector<ChartPair>& points);

struct ChartGridLine {
    QLineF line;
    QString label;  // empty: no label
    QPointF labelTopLeft;
};

struct ChartText {
    QString text;
    QPointF topLeft;
};

// The revenue and profit trend: value labels in a 36 px margin at the left, the days'
// labels in an 18 px margin at the bottom (every so many days when they would overlap),
// the revenue area and line, then the profit line on top. A single day stands in the
// middle as two dots, with no area.
struct TrendScene {
    double maxY = 1;
    std::vector<ChartGridLine> grid;
    std::vector<ChartText> dayLabels;
    QPolygonF revenueLine;
    QPolygonF revenueArea;
    QPolygonF profitLine;
};

class TrendPainter {
public:
    static constexpr double leftMargin = 36;
    static constexpr double bottomMargin = 18;
    // labels name the days under the axis, one per point (none: no day labels).
    static TrendScene layout(const std::vector<ChartPair>& points, const QSizeF& size, const QStringList& labels = {});
    // 1000 or more: thousands rounded, followed by "k"; else the value rounded.
    static QString gridLabel(double value);
    static void paint(QPainter& painter, const TrendScene& scene, const AppThemeColors& colors);
};

// Inbound and outbound areas over the whole box: no margins, no labels.
struct AreaScene {
    double maxY = 1;
    std::vector<QLineF> grid;
    QPolygonF inboundLine;
    QPolygonF inboundArea;
    QPolygonF outboundLine;
    QPolygonF outboundArea;
};

class AreaPainter {
public:
    static AreaScene layout(const std::vector<ChartPair>& points, const QSizeF& size);
    static void paint(QPainter& painter, const AreaScene& scene, const AppThemeColors& colors);
};

// The stock value ring. Angles are in degrees, clockwise from 3 o'clock, starting at -90
// (the top).
struct DonutArc {
    double startDegrees = 0;
    double sweepDegrees = 0;
    QColor color;
};

struct DonutScene {
    QRectF ringRect;  // the circle the ring's centre line follows
    double thickness = 0;
    std::vector<DonutArc> arcs;
};

class DonutPainter {
public:
    static const std::vector<QRgb>& palette();
    static QColor sliceColor(int index);
    // The sum of the values, or 1 when that is not above 0.
    static double sliceTotal(const std::vector<ChartSlice>& slices);
    static std::vector<int> percents(const std::vector<ChartSlice>& slices);
    static DonutScene layout(const std::vector<ChartSlice>& slices, const QRectF& square);
    static void paint(QPainter& painter, const DonutScene& scene, const AppThemeColors& colors);
};

// Base of the chart views: an empty input draws nothing and asks for no space; setting
// the same values again does not repaint.
class ReportChartView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // How many times the chart was painted (tests).
    int paintCount() const { return paints_; }

protected:
    int paints_ = 0;
};

// A chart of two series per day; nothing to show takes no room.
class ReportPairChart : public ReportChartView {
    Q_OBJECT
public:
    void setPoints(std::vector<ChartPair> points);
    const std::vector<ChartPair>& points() const { return points_; }
    QSize sizeHint() const override;

protected:
    explicit ReportPairChart(std::vector<ChartPair> points, QWidget* parent);

    std::vector<ChartPair> points_;
};

// The sales report's revenue and profit trend.
class RevenueTrendChart : public ReportPairChart {
    Q_OBJECT
public:
    explicit RevenueTrendChart(std::vector<ChartPair> points = {}, QWidget* parent = nullptr);
    // The days' labels under the axis, one per point.
    void setDayLabels(QStringList labels);

    // What a paint at the current size draws; the value labels are money, masked while the
    // administrator session is locked.
    TrendScene scene() const;

private:
    QStringList dayLabels_;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Inbound (success colour) and outbound (error colour) stock movement per day.
class StockMovementAreaChart : public ReportPairChart {
    Q_OBJECT
public:
    explicit StockMovementAreaChart(std::vector<ChartPair> points = {}, QWidget* parent = nullptr)
        : ReportPairChart(std::move(points), parent) {}

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The stock value by category: a donut in the largest square that fits above a wrapping
// legend, with the total stock value in the hole.
class CategoryValuePieChart : public ReportChartView {
    Q_OBJECT
public:
    explicit CategoryValuePieChart(std::vector<ChartSlice> slices = {}, double totalValue = 0,
                                   QWidget* parent = nullptr);
    void setData(std::vector<ChartSlice> slices, double totalValue);
    const std::vector<ChartSlice>& slices() const { return slices_; }
    // The legend texts, one per slice.
    QStringList legendTexts() const;
    // The square the donut takes in the current size.
    QRectF donutSquare() const;
    // False while the administrator session is locked: the centre then shows a mask.
    bool totalShown() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct LegendItem {
        QRectF dot;
        QRectF text;
        QString label;
    };
    std::vector<LegendItem> legendLayout(double width, double* height) const;

    std::vector<ChartSlice> slices_;
    double total_ = 0;
};

}  // namespace reports
