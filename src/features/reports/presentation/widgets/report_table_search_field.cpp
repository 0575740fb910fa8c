/*
 * Draws a fixed-size line edit with its own rounded box, border and search glyph, then lets
 * QLineEdit paint the text and cursor on top. The text margins keep the text clear of the glyph,
 * so they are set again when the layout direction changes. Focus changes ask for a repaint because
 * the border's colour and thickness depend on focus.
 */
#include "features/reports/presentation/widgets/report_table_search_field.h"

#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace reports {

ReportTableSearchField::ReportTableSearchField(std::function<void(const QString&)> onChanged, const QString& hint,
                                               QWidget* parent)
    : QLineEdit(parent) {
    setFixedSize(220, 28);
    setPlaceholderText(hint);
    setFrame(false);
    setFont(AppFonts::ui(12));
    placeText();
    setAttribute(Qt::WA_MacShowFocusRect, false);
    // The box is painted below; the style sheet only clears Qt's own frame and fill.
    setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0px; }"));
    // Calling an empty std::function would throw, so nothing is connected without a callback.
    // textEdited reports only edits by the user; setText from code does not reach onChanged.
    if (onChanged) {
        connect(this, &QLineEdit::textEdited, this,
                [onChanged = std::move(onChanged)](const QString& text) { onChanged(text); });
    }
}

// The 26 px are the glyph's 6 px inset and 16 px width in paintEvent plus a 4 px gap, so both
// places have to change together.
void ReportTableSearchField::placeText() {
    // Room for the search glyph at the reading start.
    if (layoutDirection() == Qt::RightToLeft)
        setTextMargins(8, 0, 26, 0);
    else
        setTextMargins(26, 0, 8, 0);
}

void ReportTableSearchField::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) placeText();
}

void ReportTableSearchField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    update();
}

void ReportTableSearchField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    update();
}

// The inner block ends the first painter before QLineEdit::paintEvent opens its own, since a
// widget can have only one active painter at a time.
void ReportTableSearchField::paintEvent(QPaintEvent* event) {
    {
        const AppThemeColors& colors = ThemeContext::colors(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The half-pixel inset makes a 1 px border, centred on the path, cover whole pixels along
        // the straight edges and stay inside the widget.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        painter.fillPath(path, colors.surface);
        painter.setPen(QPen(hasFocus() ? colors.primary : colors.outlineVariant, hasFocus() ? 1.5 : 1));
        painter.drawPath(path);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QRectF icon(rtl ? width() - 22 : 6, (height() - 16) / 2.0, 16, 16);
        MaterialIcons::paint(painter, icon, QStringLiteral("search"), colors.onSurfaceVariant, 16);
    }
    QPalette p = palette();
    p.setColor(QPalette::Text, ThemeContext::colors(this).onSurface);
    p.setColor(QPalette::PlaceholderText, ThemeContext::colors(this).onSurfaceVariant);
    // Setting a palette can itself cause a repaint, so it is done only when a colour has changed;
    // otherwise each paint could schedule the next.
    if (p != palette()) setPalette(p);
    QLineEdit::paintEvent(event);
}

}  // namespace reports
