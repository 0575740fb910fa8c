#include "features/reports/presentation/widgets/report_charts.h"

#include "core/admin_auth/admin_protected_value.h"
#include "core/dependency_injection/service_locator.h"
#include "core/format/currency_formatter.h"
#include "core/localization/localization.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace reports {

namespace {

QFont axisFont() {
    QFont font = AppFonts::mono(10);
    QStringList families = font.families();
    families.prepend(QStringLiteral("JetBrainsMono"));
    font.setFamilies(families);
    font.setPixelSize(10);
    return font;
}

// x of point i of n spread over [left, right]; a single point stands at the left.
double spreadX(int i, int n, double left, double right) {
    if (n <= 1) return left;
    return left + (right - left) * i / double(n - 1);
}

// The area under a line: down to the baseline at the first point, along the points, and
// back along the baseline from the right edge.
QPolygonF areaUnder(const QPolygonF& line, double baseline, double right) {
    QPolygonF area;
    if (line.isEmpty()) return area;
    area << QPointF(line.first().x(), baseline);
    area << line;
    area << QPointF(right, baseline);
    return area;
}

QFont legendFont() { return AppFonts::ui(12); }

}  // namespace

double chartMaxY(const std::vector<ChartPair>& points) {
    double maxY = 0;
    for (const ChartPair& p : points) maxY = std::max({maxY, p.first, p.second});
    return maxY <= 0 ? 1 : maxY;
}

// ---- TrendPainter

QString TrendPainter::gridLabel(double value) {
    if (value >= 1000) return QString::number(std::llround(value / 1000)) + QLatin1Char('k');
    return QString::number(std::llround(value));
}

TrendScene TrendPainter::layout(const std::vector<ChartPair>& points, const QSizeF& size, const QStringList& labels) {
    TrendScene scene;
    if (points.empty()) return scene;
    const double w = size.width();
    const double plotW = w - leftMargin;
    const double plotH = size.height() - bottomMargin;
    scene.maxY = chartMaxY(points);
    for (int i = 0; i <= 3; ++i) {
        const double y = plotH * i / 3.0;
        scene.grid.push_back({QLineF(leftMargin, y, w, y), gridLabel(scene.maxY * (1 - i / 3.0)), QPointF(0, y - 6)});
    }
    const int n = static_cast<int>(points.size());
    // Labels at least a label's width and a gap apart.
    const QFontMetricsF fm(axisFont());
    double widest = 0;
    for (const QString& label : labels) widest = std::max(widest, fm.horizontalAdvance(label));
    const double slot = n > 1 ? plotW / (n - 1) : plotW;
    const int step = std::max(1, static_cast<int>(std::ceil((widest + 8) / std::max(slot, 1.0))));
    for (int i = 0; i < n; ++i) {
        const double x = n == 1 ? leftMargin + plotW / 2 : spreadX(i, n, leftMargin, leftMargin + plotW);
        scene.revenueLine << QPointF(x, plotH - points[i].first / scene.maxY * plotH);
        scene.profitLine << QPointF(x, plotH - points[i].second / scene.maxY * plotH);
        // The last day keeps its label: the thinning counts back from it.
        if (i < labels.size() && !labels[i].isEmpty() && (n - 1 - i) % step == 0) {
            const double width = fm.horizontalAdvance(labels[i]);
            const double left = std::clamp(x - width / 2, leftMargin - 4, w + 14 - width);
            scene.dayLabels.push_back({labels[i], QPointF(left, plotH + 4)});
        }
    }
    if (n > 1) scene.revenueArea = areaUnder(scene.revenueLine, plotH, scene.revenueLine.last().x());
    return scene;
}

void TrendPainter::paint(QPainter& painter, const TrendScene& scene, const AppThemeColors& colors) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.setFont(axisFont());
    const QFontMetricsF fm(painter.font());
    for (const ChartGridLine& g : scene.grid) {
        painter.setPen(QPen(colors.outlineVariant, 1));
        painter.drawLine(g.line);
        painter.setPen(colors.onSurfaceVariant);
        painter.drawText(QPointF(g.labelTopLeft.x(), g.labelTopLeft.y() + fm.ascent()), g.label);
    }
    painter.setPen(colors.onSurfaceVariant);
    for (const ChartText& t : scene.dayLabels) {
        painter.drawText(QPointF(t.topLeft.x(), t.topLeft.y() + fm.ascent()), t.text);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(colors.primary, 0.10));
    painter.drawPolygon(scene.revenueArea);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colors.primary, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(scene.revenueLine);
    painter.setPen(QPen(colors.outline, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(scene.profitLine);
    if (scene.revenueLine.size() == 1) {
        // One day has no line to draw: its two values as dots.
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.primary);
        painter.drawEllipse(scene.revenueLine.first(), 4, 4);
        painter.setBrush(colors.outline);
        painter.drawEllipse(scene.profitLine.first(), 4, 4);
    }
    painter.restore();
}

// ---- AreaPainter

AreaScene AreaPainter::layout(const std::vector<ChartPair>& points, const QSizeF& size) {
    AreaScene scene;
    if (points.empty()) return scene;
    const double w = size.width();
    const double h = size.height();
    scene.maxY = chartMaxY(points);
    for (int i = 0; i <= 3; ++i) scene.grid.emplace_back(0, h * i / 3.0, w, h * i / 3.0);
    const int n = static_cast<int>(points.size());
    for (int i = 0; i < n; ++i) {
        const double x = spreadX(i, n, 0, w);
        scene.inboundLine << QPointF(x, h - points[i].first / scene.maxY * h);
        scene.outboundLine << QPointF(x, h - points[i].second / scene.maxY * h);
    }
    scene.inboundArea = areaUnder(scene.inboundLine, h, w);
    scene.outboundArea = areaUnder(scene.outboundLine, h, w);
    return scene;
}

void AreaPainter::paint(QPainter& painter, const AreaScene& scene, const AppThemeColors& colors) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colors.outlineVariant, 1));
    for (const QLineF& line : scene.grid) painter.drawLine(line);
    const auto series = [&](const QPolygonF& area, const QPolygonF& line, const QColor& color) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(color, 0.12));
        painter.drawPolygon(area);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(line);
    };
    series(scene.inboundArea, scene.inboundLine, colors.success);
    series(scene.outboundArea, scene.outboundLine, colors.error);
    painter.restore();
}

// ---- DonutPainter

const std::vector<QRgb>& DonutPainter::palette() {
    static const std::vector<QRgb> colors = {0xFF0041C8, 0xFF3B6BFF, 0xFF9DB4FF, 0xFFC9D5FF};
    return colors;
}

QColor DonutPainter::sliceColor(int index) {
    return QColor::fromRgba(palette()[static_cast<std::size_t>(index) % palette().size()]);
}

double DonutPainter::sliceTotal(const std::vector<ChartSlice>& slices) {
    double total = 0;
    for (const ChartSlice& s : slices) total += s.value;
    return total <= 0 ? 1 : total;
}

std::vector<int> DonutPainter::percents(const std::vector<ChartSlice>& slices) {
    const double total = sliceTotal(slices);
    std::vector<int> out;
    for (const ChartSlice& s : slices) out.push_back(static_cast<int>(std::lround(s.value / total * 100)));
    return out;
}

DonutScene DonutPainter::layout(const std::vector<ChartSlice>& slices, const QRectF& square) {
    DonutScene scene;
    const double r = square.width() / 2;
    scene.thickness = 0.38 * r;
    const double mid = r - scene.thickness / 2;
    scene.ringRect = QRectF(square.center().x() - mid, square.center().y() - mid, 2 * mid, 2 * mid);
    const double total = sliceTotal(slices);
    double start = -90;
    for (int i = 0; i < static_cast<int>(slices.size()); ++i) {
        const double sweep = slices[i].value / total * 360;
        scene.arcs.push_back({start, sweep, sliceColor(i)});
        start += sweep;
    }
    return scene;
}

void DonutPainter::paint(QPainter& painter, const DonutScene& scene, const AppThemeColors& colors) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colors.surfaceContainerHigh, scene.thickness, Qt::SolidLine, Qt::FlatCap));
    painter.drawEllipse(scene.ringRect);
    for (const DonutArc& arc : scene.arcs) {
        painter.setPen(QPen(arc.color, scene.thickness, Qt::SolidLine, Qt::FlatCap));
        // Qt counts angles counter-clockwise in sixteenths of a degree.
        painter.drawArc(scene.ringRect, qRound(-arc.startDegrees * 16), qRound(-arc.sweepDegrees * 16));
    }
    painter.restore();
}

// ---- RevenueTrendChart

ReportPairChart::ReportPairChart(std::vector<ChartPair> points, QWidget* parent) : ReportChartView(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setPoints(std::move(points));
}

void ReportPairChart::setPoints(std::vector<ChartPair> points) {
    if (points == points_ && paints_ > 0) return;
    points_ = std::move(points);
    updateGeometry();
    update();
}

QSize ReportPairChart::sizeHint() const { return points_.empty() ? QSize(0, 0) : QSize(400, 240); }

// The plot box leaves room for the top value label and the last day label, which the
// painter places just outside it.
constexpr int kTrendTop = 8;
constexpr int kTrendRight = 14;

RevenueTrendChart::RevenueTrendChart(std::vector<ChartPair> points, QWidget* parent)
    : ReportPairChart(std::move(points), parent) {
    AdminProtection::watch(this, [this] { update(); });
}

void RevenueTrendChart::setDayLabels(QStringList labels) {
    if (labels == dayLabels_) return;
    dayLabels_ = std::move(labels);
    update();
}

TrendScene RevenueTrendChart::scene() const {
    TrendScene scene = TrendPainter::layout(points_, QSizeF(width() - kTrendRight, height() - kTrendTop), dayLabels_);
    if (!AdminProtection::revealed())
        for (ChartGridLine& line : scene.grid) line.label = AdminProtection::mask();
    return scene;
}

void RevenueTrendChart::paintEvent(QPaintEvent*) {
    ++paints_;
    if (points_.empty()) return;
    QPainter painter(this);
    painter.translate(0, kTrendTop);
    TrendPainter::paint(painter, scene(), ThemeContext::colors(this));
}

// ---- StockMovementAreaChart

void StockMovementAreaChart::paintEvent(QPaintEvent*) {
    ++paints_;
    if (points_.empty()) return;
    QPainter painter(this);
    AreaPainter::paint(painter, AreaPainter::layout(points_, size()), ThemeContext::colors(this));
}

// ---- CategoryValuePieChart

CategoryValuePieChart::CategoryValuePieChart(std::vector<ChartSlice> slices, double totalValue, QWidget* parent)
    : ReportChartView(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setData(std::move(slices), totalValue);
    connect(&Localization::instance(), &Localization::localeChanged, this, [this] { update(); });
    // The total is money: like every protected figure it stays hidden until the session unlocks.
    AdminProtection::watch(this, [this] { update(); });
}

bool CategoryValuePieChart::totalShown() const { return AdminProtection::revealed(); }

void CategoryValuePieChart::setData(std::vector<ChartSlice> slices, double totalValue) {
    if (slices == slices_ && totalValue == total_ && paints_ > 0) return;
    slices_ = std::move(slices);
    total_ = totalValue;
    updateGeometry();
    update();
}

QStringList CategoryValuePieChart::legendTexts() const {
    QStringList out;
    const std::vector<int> percents = DonutPainter::percents(slices_);
    for (std::size_t i = 0; i < slices_.size(); ++i) {
        out << trKey("reports.workspace.legendPercent", {{QStringLiteral("category"), slices_[i].label},
                                                         {QStringLiteral("percent"), QString::number(percents[i])}});
    }
    return out;
}

std::vector<CategoryValuePieChart::LegendItem> CategoryValuePieChart::legendLayout(double width, double* height) const {
    std::vector<LegendItem> items;
    const QFontMetricsF fm(legendFont());
    const QStringList texts = legendTexts();
    const double lineH = std::max(fm.height(), 8.0);
    double x = 0;
    double y = 0;
    for (const QString& text : texts) {
        const double w = 8 + 6 + fm.horizontalAdvance(text);
        if (x > 0 && x + w > width) {
            x = 0;
            y += lineH + 4;
        }
        items.push_back({QRectF(x, y + (lineH - 8) / 2, 8, 8), QRectF(x + 14, y, w - 14, lineH), text});
        x += w + 12;
    }
    if (height) *height = texts.isEmpty() ? 0 : y + lineH;
    return items;
}

QRectF CategoryValuePieChart::donutSquare() const {
    double legendH = 0;
    legendLayout(width(), &legendH);
    const double above = std::max(0.0, height() - legendH - (legendH > 0 ? 12 : 0));
    const double side = std::min<double>(width(), above);
    return QRectF((width() - side) / 2, (above - side) / 2, side, side);
}

QSize CategoryValuePieChart::sizeHint() const { return slices_.empty() ? QSize(0, 0) : QSize(280, 280); }

void CategoryValuePieChart::paintEvent(QPaintEvent*) {
    ++paints_;
    if (slices_.empty()) return;
    const AppThemeColors& colors = ThemeContext::colors(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF square = donutSquare();
    const DonutScene scene = DonutPainter::layout(slices_, square);
    DonutPainter::paint(painter, scene, colors);

    const QString total = totalShown() ? CurrencyFormatter::formatCompact(total_) : AdminProtection::mask();
    const QRectF hole =
        square.adjusted(scene.thickness * 2, scene.thickness * 2, -scene.thickness * 2, -scene.thickness * 2);
    QFont caption = AppFonts::ui(10, 700);
    QFont value = AppFonts::ui(14, 700);
    const double captionH = QFontMetricsF(caption).height();
    const double valueH = QFontMetricsF(value).height();
    const double top = square.center().y() - (captionH + valueH) / 2;
    painter.setFont(caption);
    painter.setPen(colors.onSurfaceVariant);
    painter.drawText(QRectF(hole.left() - 20, top, hole.width() + 40, captionH), Qt::AlignCenter,
                     trKey("reports.workspace.totalLabel"));
    painter.setFont(value);
    painter.setPen(colors.onSurface);
    painter.drawText(QRectF(square.left(), top + captionH, square.width(), valueH), Qt::AlignCenter, total);

    double legendH = 0;
    const auto items = legendLayout(width(), &legendH);
    const double legendTop = height() - legendH;
    painter.setFont(legendFont());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (std::size_t i = 0; i < items.size(); ++i) {
        QRectF dot = items[i].dot.translated(0, legendTop);
        QRectF text = items[i].text.translated(0, legendTop);
        if (rtl) {
            dot.moveLeft(width() - dot.right());
            text.moveLeft(width() - text.right());
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(DonutPainter::sliceColor(static_cast<int>(i)));
        painter.drawEllipse(dot);
        painter.setPen(colors.onSurfaceVariant);
        painter.drawText(text, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), items[i].label);
    }
}

}  // namespace reports
