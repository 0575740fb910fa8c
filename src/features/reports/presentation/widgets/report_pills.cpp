/*
 * Paints small status markers, either a rounded pill with centred text or a bare dot. A text,
 * stock status or movement type is first mapped to a tone, and the tone to a pair of theme colours
 * that the constructor stores. They are resolved against the widget's theme when it paints.
 * Painting takes its box from sizeHint, and both use pillFont, so the measured text and the drawn
 * text match.
 */
#include "features/reports/presentation/widgets/report_pills.h"

#include "core/documents/document_texts.h"
#include "core/localization/localization.h"
#include "core/theme/app_text_styles.h"

#include <QPainter>
#include <QPainterPath>

namespace reports {

namespace {
QFont pillFont() { return AppFonts::ui(11, 700); }
}  // namespace

ReportStatusPill::ReportStatusPill(const QString& label, const ThemeColor& background, const ThemeColor& foreground,
                                   bool dotOnly, QWidget* parent)
    : PaintedLabel(Documents::valueText(label), parent),
      background_(background),
      foreground_(foreground),
      dotOnly_(dotOnly) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The tooltip carries the whole label, because paintEvent limits the box to the widget's width
    // and a long text may not fit.
    if (!dotOnly) setToolTip(label_);
}

// Compares the whole text without regard to case and without trimming: "APPROVED" is a success,
// "approved" with a trailing space is a warning.
ReportPillTone ReportStatusPill::genericTone(const QString& text) {
    const QString lower = text.toLower();
    if (lower == QLatin1String("completed") || lower == QLatin1String("approved")) return ReportPillTone::success;
    if (lower == QLatin1String("rejected") || lower == QLatin1String("cancelled")) return ReportPillTone::error;
    return ReportPillTone::warning;
}

ThemeColor ReportStatusPill::background(ReportPillTone tone) {
    switch (tone) {
    case ReportPillTone::success: return &AppThemeColors::successSoftBackground;
    case ReportPillTone::error: return &AppThemeColors::errorSoftBackground;
    // Warning leaves the switch for the final return, which also gives a value outside the enum a
    // colour. The foreground mapping has the same shape, so a tone gets a matching pair.
    case ReportPillTone::warning: break;
    }
    return &AppThemeColors::warningSoftBackground;
}

ThemeColor ReportStatusPill::foreground(ReportPillTone tone) {
    switch (tone) {
    case ReportPillTone::success: return &AppThemeColors::successSoftForeground;
    case ReportPillTone::error: return &AppThemeColors::errorSoftForeground;
    case ReportPillTone::warning: break;
    }
    return &AppThemeColors::warningSoftForeground;
}

// The tone is chosen from the text as passed in, before the constructor runs it through
// Documents::valueText for display.
ReportStatusPill* ReportStatusPill::generic(const QString& text, QWidget* parent) {
    const ReportPillTone tone = genericTone(text);
    return new ReportStatusPill(text, background(tone), foreground(tone), false, parent);
}

ReportPillTone ReportStatusPill::stockTone(StockStatus status) {
    switch (status) {
    case StockStatus::healthy: return ReportPillTone::success;
    case StockStatus::low: return ReportPillTone::warning;
    // Out shares the fallback, so a status without a case of its own shows as an error rather than
    // as healthy.
    case StockStatus::out: break;
    }
    return ReportPillTone::error;
}

ReportStatusPill* ReportStatusPill::stockStatus(StockStatus status, QWidget* parent) {
    const ReportPillTone tone = stockTone(status);
    return new ReportStatusPill({}, background(tone), foreground(tone), true, parent);
}

ReportPillTone MovementTypePill::tone(StockMovementType type) {
    switch (type) {
    case StockMovementType::sale: return ReportPillTone::error;
    case StockMovementType::purchase: return ReportPillTone::success;
    case StockMovementType::adjustment: break;
    }
    return ReportPillTone::warning;
}

QString MovementTypePill::labelFor(StockMovementType type) {
    switch (type) {
    case StockMovementType::sale: return trKey("reports.workspace.movementSale");
    case StockMovementType::purchase: return trKey("reports.workspace.movementPurchase");
    case StockMovementType::adjustment: break;
    }
    return trKey("reports.workspace.movementAdjustment");
}

// labelFor and tone are static, so they can be called here before the base class and type_ are
// initialised.
MovementTypePill::MovementTypePill(StockMovementType type, QWidget* parent)
    : ReportStatusPill(labelFor(type), background(tone(type)), foreground(tone(type)), false, parent), type_(type) {
    setCornerRadius(4);
}

// A negative radius, the initial value, makes paintEvent use half the box height, which gives
// round ends; 0 gives square corners. A repaint is enough because the size does not depend on the
// radius.
void ReportStatusPill::setCornerRadius(qreal radius) {
    radius_ = radius;
    update();
}

QSize ReportStatusPill::sizeHint() const {
    if (dotOnly_) return {8, 8};
    const QFontMetrics fm(pillFont());
    // The text is centred, so the extra 20 and 6 px become 10 px on the left and right and 3 px
    // above and below.
    return {fm.horizontalAdvance(label_) + 20, fm.height() + 6};
}

void ReportStatusPill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppThemeColors& colors = ThemeContext::colors(this);
    if (dotOnly_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(foreground_.resolve(colors));
        const QSize s = sizeHint();
        painter.drawEllipse(QRectF((width() - s.width()) / 2.0, (height() - s.height()) / 2.0, 8, 8));
        return;
    }
    const QSize s = sizeHint();
    // The box starts at the left edge, is centred in height and takes the smaller of the two
    // widths: with a hint of 60 px, a 100 px widget gets a 60 px box and a 40 px widget a 40 px
    // one.
    const QRectF box(0, (height() - s.height()) / 2.0, qMin(width(), s.width()), s.height());
    const qreal r = radius_ < 0 ? box.height() / 2 : radius_;
    QPainterPath path;
    path.addRoundedRect(box, r, r);
    painter.fillPath(path, background_.resolve(colors));
    painter.setFont(pillFont());
    painter.setPen(foreground_.resolve(colors));
    painter.drawText(box, Qt::AlignCenter, label_);
}

}  // namespace reports
