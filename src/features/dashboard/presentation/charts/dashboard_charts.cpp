#include "features/dashboard/presentation/charts/dashboard_charts.h"

#include "core/localization/localization.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_label.h"
#include "core/widgets/decorated_box.h"
#include "core/widgets/material_icon_view.h"
#include "features/dashboard/presentation/widgets/dashboard_components.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace dashboard {

namespace {

constexpr double kTop = 8;
constexpr double kHeight = 160;

double plotHeight(const QSizeF& size) { return size.height() - 18 - 8; }

QWidget* chartCard(QWidget* header, QWidget* chart) {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(header);
    column->addWidget(chart);
    return new DashboardCard(body, 20);
}

QWidget* chartHeader(const QString& title, QWidget* trailing) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppLabel(title, DashboardText::titleMedium()), 1);
    layout->addWidget(trailing);
    return row;
}

QWidget* periodBadge() {
    auto* box = new DecoratedBox([](const DecoratedBox&) {
        BoxDecoration decoration;
        decoration.border = AppTheme::colors().outlineVariant;
        decoration.radii = CornerRadii::all(6);
        return decoration;
    });
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(10, 4, 6, 4);
    row->setSpacing(4);
    auto* label = new AppLabel(trKey("sales.dateLast7Days"), DashboardText::labelSmall());
    label->setColor(ThemeColor(&AppThemeColors::onSurfaceVariant));
    row->addWidget(label);
    row->addWidget(
        new MaterialIconView(QStringLiteral("keyboard_arrow_down"), 16, ThemeColor(&AppThemeColors::onSurfaceVariant)));
    return box;
}

class LegendDot : public QWidget {
public:
    explicit LegendDot(AppThemeColors::Role role) : role_(role) { setFixedSize(8, 8); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppTheme::colors().*role_);
        painter.drawEllipse(QRectF(0, 0, 8, 8));
    }

private:
    AppThemeColors::Role role_;
};

// The one series the chart draws, in its colour.
QWidget* legend(AppThemeColors::Role role, const char* key) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(new LegendDot(role));
    auto* label = new AppLabel(trKey(key), DashboardText::labelSmall());
    label->setColor(ThemeColor(&AppThemeColors::onSurfaceVariant));
    layout->addWidget(label);
    return row;
}

QList<double> orSevenZeros(const QList<double>& values) { return values.isEmpty() ? QList<double>(7, 0.0) : values; }

}  // namespace

QStringList dayLabels(QDate today, qsizetype count) {
    static const char* const keys[] = {"dashboard.charts.dayMon", "dashboard.charts.dayTue", "dashboard.charts.dayWed",
                                       "dashboard.charts.dayThu", "dashboard.charts.dayFri", "dashboard.charts.daySat",
                                       "dashboard.charts.daySun"};
    QStringList labels;
    for (qsizetype i = 0; i < count; ++i) labels << trKey(keys[today.addDays(i - count + 1).dayOfWeek() - 1]);
    return labels;
}

double ChartPainter::mapped(qsizetype index) const {
    const double largest = *std::max_element(values.cbegin(), values.cend());
    const double range = largest - 0;
    return range == 0 ? 0.5 : values[index] / range;
}

QPointF ChartPainter::pointAt(qsizetype index, const QSizeF& size) const {
    const double slot = size.width() / double(values.size());
    const double h = plotHeight(size);
    return {index * slot + slot / 2, kTop + h - mapped(index) * h};
}

void ChartPainter::paint(QPainter& painter, const QSizeF& size) const {
    if (values.isEmpty()) return;
    painter.setRenderHint(QPainter::Antialiasing);
    if (type == ChartType::bar) {
        drawBars(painter, size);
    } else {
        drawLine(painter, size);
    }
    drawLabels(painter, size);
}

void ChartPainter::drawBars(QPainter& painter, const QSizeF& size) const {
    const double slot = size.width() / double(values.size());
    const double h = plotHeight(size);
    const double barWidth = 0.55 * slot;
    painter.setPen(Qt::NoPen);
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QRectF bar(QPointF(i * slot + (slot - barWidth) / 2, kTop + h - mapped(i) * h),
                         QPointF(i * slot + (slot - barWidth) / 2 + barWidth, kTop + h));
        painter.setBrush(i == values.size() - 1 ? color : withOpacity(color, 0.25));
        QPainterPath path;
        path.addRoundedRect(bar.normalized(), 4, 4);
        painter.drawPath(path);
    }
}

void ChartPainter::drawLine(QPainter& painter, const QSizeF& size) const {
    const double h = plotHeight(size);
    QList<QPointF> points;
    for (qsizetype i = 0; i < values.size(); ++i) points << pointAt(i, size);

    QPainterPath area;
    area.moveTo(points.first().x(), kTop + h);
    for (const QPointF& point : points) area.lineTo(point);
    area.lineTo(points.last().x(), kTop + h);
    area.closeSubpath();
    QLinearGradient gradient(0, kTop, 0, kTop + h);
    gradient.setColorAt(0, withOpacity(color, 0.2));
    gradient.setColorAt(1, withOpacity(color, 0));
    painter.fillPath(area, gradient);

    QPainterPath line;
    line.moveTo(points.first());
    for (qsizetype i = 1; i < points.size(); ++i) line.lineTo(points[i]);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(line);

    for (const QPointF& point : points) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(point, 3.5, 3.5);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::white, 1.5));
        painter.drawEllipse(point, 3.5, 3.5);
        painter.setPen(QPen(surface, 1.5));
        painter.drawEllipse(point, 3.5, 3.5);
    }
}

void ChartPainter::drawLabels(QPainter& painter, const QSizeF& size) const {
    const double slot = size.width() / double(values.size());
    const double h = plotHeight(size);
    painter.setFont(labelFont);
    painter.setPen(labelColor);
    const QFontMetricsF metrics(labelFont);
    for (qsizetype i = 0; i < 7 && i < values.size() && i < labels.size(); ++i) {
        const double width = metrics.horizontalAdvance(labels[i]);
        painter.drawText(QPointF(i * slot + (slot - width) / 2, h + 12 + metrics.ascent()), labels[i]);
    }
}

ChartPlaceholder::ChartPlaceholder(QList<double> values, ChartType type, const QColor& color, QWidget* parent)
    : QWidget(parent) {
    setFixedHeight(int(kHeight));
    setLayoutDirection(Qt::LeftToRight);  // a week reads left to right in both languages
    painter_.values = std::move(values);
    painter_.type = type;
    painter_.color = color;
    painter_.surface = AppTheme::colors().surface;
    painter_.labels = dayLabels(QDate::currentDate(), std::min<qsizetype>(7, painter_.values.size()));
    painter_.labelFont = DashboardText::labelSmall().withSize(10).font;
    painter_.labelColor = AppTheme::colors().outline;
}

void ChartPlaceholder::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter_.paint(painter, QSizeF(size()));
}

SalesChartCard::SalesChartCard(const QList<double>& weeklyRevenue, bool loading, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (loading && weeklyRevenue.isEmpty()) {
        layout->addWidget(new LoadingCard(260));
        return;
    }
    chart_ = new ChartPlaceholder(orSevenZeros(weeklyRevenue), ChartType::bar, AppTheme::colors().primary);
    layout->addWidget(chartCard(chartHeader(trKey("dashboard.charts.salesRevenueExclVat"), periodBadge()), chart_));
}

OrdersChartCard::OrdersChartCard(const QList<double>& weeklyOrders, bool loading, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (loading && weeklyOrders.isEmpty()) {
        layout->addWidget(new LoadingCard(260));
        return;
    }
    chart_ = new ChartPlaceholder(orSevenZeros(weeklyOrders), ChartType::line, AppTheme::colors().secondary);
    layout->addWidget(chartCard(chartHeader(trKey("dashboard.charts.ordersTrend"),
                                            legend(&AppThemeColors::secondary, "dashboard.charts.salesPerDay")),
                                chart_));
}

}  // namespace dashboard
