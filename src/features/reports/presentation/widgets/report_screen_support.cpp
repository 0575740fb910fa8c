/*
 * Small helpers for report screens: a page count, a percentage text, an export error message and a
 * legend entry. The legend entry measures and paints with the same font, and its sizeHint has to
 * reserve the room that paintEvent uses for the dot and the gap.
 */
#include "features/reports/presentation/widgets/report_screen_support.h"

#include "core/localization/localization.h"
#include "core/theme/app_text_styles.h"
#include "core/widgets/app_snack_bar.h"

#include <QPainter>

#include <algorithm>

namespace reports {

int reportTotalPages(std::int64_t total, int pageSize) {
    // Rounds up: at 20 per page, 40 rows give 59 / 20 = 2 and 41 give 60 / 20 = 3. A negative
    // total counts as 0, which yields 0 pages and is raised to 1 below. pageSize must not be 0, as
    // it is the divisor.
    const std::int64_t pages = (std::max<std::int64_t>(total, 0) + pageSize - 1) / pageSize;
    // Clamped while still 64 bits wide, so the cast to int cannot overflow.
    return static_cast<int>(std::clamp<std::int64_t>(pages, 1, 999999));
}

QString reportPercentText(double value) { return QString::number(value, 'f', 1) + QLatin1Char('%'); }

void showReportExportFailure(QWidget* screen, const QString& failure) {
    if (failure.isEmpty()) return;
    AppSnackBar::showError(screen, trKey("reports.workspace.exportFailed", {{QStringLiteral("error"), failure}}),
                           kReportErrorSnackMs);
}

namespace {
QFont legendFont() { return AppFonts::ui(12); }
}  // namespace

ReportLegendDot::ReportLegendDot(const ThemeColor& color, const QString& label, QWidget* parent)
    : PaintedLabel(label, parent), color_(color) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ReportLegendDot::sizeHint() const {
    const QFontMetrics fm(legendFont());
    return {8 + 6 + fm.horizontalAdvance(label_) + 2, fm.height() + 4};
}

void ReportLegendDot::paintEvent(QPaintEvent*) {
    const AppThemeColors& c = ThemeContext::colors(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF dot(rtl ? width() - 8 : 0, (height() - 8) / 2.0, 8, 8);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color_.resolve(c));
    painter.drawEllipse(dot);
    painter.setFont(legendFont());
    painter.setPen(c.onSurfaceVariant);
    // 14 px is the 8 px dot plus the 6 px gap, as in sizeHint; right to left, that room is kept
    // free on the right.
    const QRect text = rtl ? QRect(0, 0, width() - 14, height()) : QRect(14, 0, width() - 14, height());
    painter.drawText(text, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), label_);
}

}  // namespace reports
