#pragma once

#include <QColor>
#include <QDate>
#include <QFont>
#include <QList>
#include <QStringList>
#include <QWidget>

class QPainter;

namespace dashboard {

enum class ChartType { bar, line };

// The weekday labels of a series ending today, oldest first ("dashboard.charts.dayMon" ...).
QStringList dayLabels(QDate today, qsizetype count);

// Bars or a line with points over seven day slots, always left to right. Values scale
// from 0 to the largest value (all at half height when that range is 0) and are not
// clamped.
struct ChartPainter {
    QList<double> values;
    ChartType type = ChartType::bar;
    QColor color;
    QColor surface;
    QStringList labels;
    QFont labelFont;
    QColor labelColor;

    void paint(QPainter& painter, const QSizeF& size) const;
    // Where value i lands: its slot's centre and its height in the plot (the rounded bar's
    // top edge, or the line's point).
    QPointF pointAt(qsizetype index, const QSizeF& size) const;
    double mapped(qsizetype index) const;

private:
    void drawBars(QPainter& painter, const QSizeF& size) const;
    void drawLine(QPainter& painter, const QSizeF& size) const;
    void drawLabels(QPainter& painter, const QSizeF& size) const;
};

// A box 160 high, as wide as its card, painted by ChartPainter.
class ChartPlaceholder : public QWidget {
    Q_OBJECT
public:
    ChartPlaceholder(QList<double> values, ChartType type, const QColor& color, QWidget* parent = nullptr);

    const ChartPainter& chartPainter() const { return painter_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ChartPainter painter_;
};

// The week's revenue as bars.
class SalesChartCard : public QWidget {
    Q_OBJECT
public:
    SalesChartCard(const QList<double>& weeklyRevenue, bool loading, QWidget* parent = nullptr);
    ChartPlaceholder* chart() const { return chart_; }

private:
    ChartPlaceholder* chart_ = nullptr;
};

// The week's order counts as a line.
class OrdersChartCard : public QWidget {
    Q_OBJECT
public:
    OrdersChartCard(const QList<double>& weeklyOrders, bool loading, QWidget* parent = nullptr);
    ChartPlaceholder* chart() const { return chart_; }

private:
    ChartPlaceholder* chart_ = nullptr;
};

}  // namespace dashboard
