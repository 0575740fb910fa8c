/*
 * Lays out and paints a text in one style, as one elided line or as wrapped lines, and reports the
 * sizes that go with it. The work goes through caches filled on demand: the natural width, the
 * lines broken for one width, and those lines shaped for one font and direction. Size hints, the
 * elision test behind the tooltip, and painting draw on them. A change of the text, the font, the
 * line limit or the direction has to drop them with forgetLayout(); refresh() does so and then
 * asks for new geometry and a repaint.
 */
#include "core/widgets/app_label.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <cmath>

namespace {

// One line as QPainter::drawText(rect, flags | Qt::TextSingleLine, text) lays it out, or
// nothing where that would take more than a plain line (decorations, length variants).
std::unique_ptr<QTextLayout> shapeLine(QString text, const QFont& font, Qt::LayoutDirection direction) {
    if (text.isEmpty() || font.underline() || font.overline() || font.strikeOut() || text.contains(QChar(0x9c)))
        return nullptr;
    for (QChar& ch : text)
        if (ch == u'\r' || ch == u'\n' || ch == u'\t') ch = u' ';
    auto layout = std::make_unique<QTextLayout>(text, font);
    QTextOption option;
    option.setTextDirection(direction);
    option.setAlignment(Qt::AlignLeft);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    // Wide enough that the text does not wrap, so this one line holds all of it. The layout stays
    // left-aligned at 0 because drawShaped() does the placing.
    line.setLineWidth(0x01000000);
    line.setPosition(QPointF(0, 0));
    layout->endLayout();
    return layout;
}

// Where and how QPainter::drawText places a single line in rect.
void drawShaped(QPainter& painter, const QRectF& rect, Qt::Alignment horizontal, const QTextLayout& layout) {
    const QTextLine line = layout.lineAt(0);
    const qreal height = line.ascent() + line.descent();
    const qreal width = line.naturalTextWidth();
    // Centres the line in its box: a box of 24 and a line of 18 leave 3 above.
    const qreal yoff = (rect.height() - height) / 2;
    qreal xoff = 0;
    if (horizontal & Qt::AlignRight)
        xoff = rect.width() - width;
    else if (horizontal & Qt::AlignHCenter)
        xoff = (rect.width() - width) / 2;
    // Clipping needs the painter's state saved and restored, so it is set up only when the line
    // would leave the rect.
    const bool clip = !rect.contains(QRectF(rect.x() + xoff, rect.y() + yoff, width, height));
    if (clip) {
        painter.save();
        painter.setClipRect(rect, Qt::IntersectClip);
    }
    // The test above used the natural width; the position is taken from the advance, so xoff is
    // worked out again.
    const qreal advance = line.horizontalAdvance();
    xoff = 0;
    if (horizontal & Qt::AlignRight)
        xoff = rect.width() - advance;
    else if (horizontal & Qt::AlignHCenter)
        xoff = (rect.width() - advance) / 2;
    line.draw(&painter, QPointF(rect.x() + xoff, rect.y() + yoff));
    if (clip) painter.restore();
}

}  // namespace

AppLabel::AppLabel(const QString& text, const AppTextStyle& style, QWidget* parent)
    : QWidget(parent), text_(text), style_(style) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    refresh();
}

// Defined here because the header only declares QTextLayout, and destroying the unique_ptr
// elements needs the full type.
AppLabel::~AppLabel() = default;

void AppLabel::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    refresh();
}

void AppLabel::setTextStyle(const AppTextStyle& style) {
    style_ = style;
    refresh();
}

// The colour comes from the painter's pen, so the laid out lines stay valid and a repaint is
// enough.
void AppLabel::setColor(const ThemeColor& color) {
    color_ = color;
    update();
}

QColor AppLabel::effectiveColor() const {
    return color_.isValid() ? color_.resolve() : themedTextColor(style_.color).resolve();
}

void AppLabel::setMaxLines(int lines) {
    // A negative count means no limit, like 0. A single line has one fixed height, while wrapped
    // text must be able to take the height its width asks for.
    maxLines_ = qMax(0, lines);
    setSizePolicy(QSizePolicy::Preferred, maxLines_ == 1 ? QSizePolicy::Fixed : QSizePolicy::Preferred);
    refresh();
}

void AppLabel::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

void AppLabel::setToolTipMode(ToolTipMode mode) {
    toolTipMode_ = mode;
    updateToolTip();
}

bool AppLabel::hasRightToLeftText() const {
    for (QChar ch : text_) {
        if (ch.direction() == QChar::DirAL || ch.direction() == QChar::DirR) return true;
    }
    return false;
}

// At 16 px and a factor of 1.25 the style asks for 20; right-to-left text raises the font's height
// to at least 22.72, so the box becomes 23 or more. The text thus affects the height, which is one
// reason setText() has to announce new geometry.
qreal AppLabel::lineBoxHeight() const {
    QFontMetricsF fm(style_.font);
    qreal natural = fm.height();
    // Arabic glyphs come from the fallback family, whose ink reaches about 1.4 em
    if (hasRightToLeftText()) natural = qMax(natural, style_.font.pixelSize() * 1.42);
    const qreal styled = style_.lineHeight > 0 ? std::round(style_.font.pixelSize() * style_.lineHeight) : 0;
    return qMax(std::ceil(natural), styled);
}

// The value -1 marks both widths as unknown. shaped_ keeps its old entries until shapedLines()
// fills it again.
void AppLabel::forgetLayout() const {
    linesWidth_ = -1;
    lines_ = Lines();
    naturalWidth_ = -1;
    shapedValid_ = false;
}

// Remembers one width only: asking for another replaces the lines, so a returned reference holds
// its content just until then.
const AppLabel::Lines& AppLabel::layoutLines(qreal width) const {
    if (width != linesWidth_) {
        lines_ = computeLines(width);
        linesWidth_ = width;
        shapedValid_ = false;
    }
    return lines_;
}

// Entry i belongs to line i, and is null where shapeLine() declined. Font and direction are read
// from the painter, so both must be set on it before this call.
const std::vector<std::unique_ptr<QTextLayout>>& AppLabel::shapedLines(const QPainter& painter,
                                                                       const Lines& lines) const {
    if (!shapedValid_ || shapedDirection_ != painter.layoutDirection() || !(shapedFont_ == painter.font())) {
        shaped_.clear();
        for (const QString& line : lines.lines)
            shaped_.push_back(shapeLine(line, painter.font(), painter.layoutDirection()));
        shapedFont_ = painter.font();
        shapedDirection_ = painter.layoutDirection();
        shapedValid_ = true;
    }
    return shaped_;
}

qreal AppLabel::naturalWidth() const {
    if (naturalWidth_ < 0) {
        QFontMetricsF fm(style_.font);
        qreal natural = 0;
        for (const QString& line : text_.split(QLatin1Char('\n'))) natural = qMax(natural, fm.horizontalAdvance(line));
        naturalWidth_ = natural;
    }
    return naturalWidth_;
}

AppLabel::Lines AppLabel::computeLines(qreal width) const {
    Lines result;
    if (text_.isEmpty()) return result;
    QFontMetricsF fm(style_.font);
    if (maxLines_ == 1) {
        // What fits needs no eliding: its width is known already, and shaping it again is most
        // of what laying out a new text costs.
        if (!text_.contains(QLatin1Char('\n')) && naturalWidth() <= width) {
            result.lines << text_;
            return result;
        }
        QString single = text_;
        single.replace(QLatin1Char('\n'), QLatin1Char(' '));
        const QString elided = fm.elidedText(single, Qt::ElideRight, width);
        // Compared with the text after its newlines became spaces, so that replacement alone does
        // not count as eliding.
        result.elided = elided != single;
        result.lines << elided;
        return result;
    }
    QTextLayout layout(text_, style_.font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(layoutDirection());
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        const int start = line.textStart();
        // The last allowed line takes all the remaining text and elides it: with a limit of 2,
        // once one line is stored, everything from the second line's start goes into the second.
        if (maxLines_ > 0 && result.lines.size() == maxLines_ - 1) {
            const QString rest = text_.mid(start).replace(QLatin1Char('\n'), QLatin1Char(' '));
            const QString elided = fm.elidedText(rest, Qt::ElideRight, width);
            result.elided = elided != rest;
            result.lines << elided;
            break;
        }
        QString piece = text_.mid(start, line.textLength());
        while (piece.endsWith(QLatin1Char('\n'))) piece.chop(1);
        result.lines << piece;
    }
    layout.endLayout();
    return result;
}

bool AppLabel::isElided() const { return layoutLines(contentsRect().width()).elided; }

QSize AppLabel::sizeHint() const {
    const qreal natural = naturalWidth();
    const QMargins m = contentsMargins();
    // Rounded up with 1 to spare, so a natural width of 100.3 gives 102 before margins and the
    // text fits at its own hint.
    const int w = static_cast<int>(std::ceil(natural)) + 1 + m.left() + m.right();
    if (maxLines_ == 1) return QSize(w, static_cast<int>(lineBoxHeight()) + m.top() + m.bottom());
    // Wrapped text asks for at most 480 in width, and for the height that goes with it.
    const int hintWidth = qMin(w, 480);
    return QSize(hintWidth, heightForWidth(hintWidth));
}

QSize AppLabel::minimumSizeHint() const {
    if (ellipsisWidth_ < 0 || !(ellipsisFont_ == style_.font)) {
        ellipsisWidth_ = QFontMetricsF(style_.font).horizontalAdvance(QStringLiteral("…"));
        ellipsisFont_ = style_.font;
    }
    const QMargins m = contentsMargins();
    const int w = static_cast<int>(std::ceil(ellipsisWidth_ * 2)) + m.left() + m.right();
    const int h = static_cast<int>(lineBoxHeight()) + m.top() + m.bottom();
    // A short text may need less than two ellipses, and its minimum must not exceed its hint.
    if (maxLines_ == 1) return QSize(qMin(w, sizeHint().width()), h);
    return QSize(w, h);
}

bool AppLabel::hasHeightForWidth() const { return maxLines_ != 1; }

int AppLabel::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    const int inner = width - m.left() - m.right();
    // An empty text has no lines but still takes the height of one.
    const int lines = maxLines_ == 1 ? 1 : qMax<int>(1, layoutLines(inner).lines.size());
    return static_cast<int>(lines * lineBoxHeight()) + m.top() + m.bottom();
}

void AppLabel::paintEvent(QPaintEvent*) {
    if (text_.isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(style_.font);
    painter.setPen(effectiveColor());
    painter.setLayoutDirection(layoutDirection());
    const QRect area = contentsRect();
    const Lines& lines = layoutLines(area.width());
    const qreal box = lineBoxHeight();
    const Qt::Alignment horizontal = QStyle::visualAlignment(layoutDirection(), alignment_ & Qt::AlignHorizontal_Mask);
    // the block sits at the top, or is centred when the label is taller than its lines
    qreal y = area.top();
    const qreal blockHeight = box * lines.lines.size();
    // An area of 60 with two lines of 20 starts the block 10 below the top.
    if (alignment_ & Qt::AlignVCenter) y = area.top() + (area.height() - blockHeight) / 2;
    const auto& shaped = shapedLines(painter, lines);
    for (qsizetype i = 0; i < lines.lines.size(); ++i) {
        const QRectF rect(area.left(), y, area.width(), box);
        if (shaped[std::size_t(i)])
            drawShaped(painter, rect, horizontal, *shaped[std::size_t(i)]);
        else
            painter.drawText(rect, horizontal | Qt::AlignVCenter | Qt::TextSingleLine, lines.lines[i]);
        y += box;
    }
}

void AppLabel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateToolTip();
}

void AppLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LayoutDirectionChange) {
        forgetLayout();
        update();
    }
    // The application's style sheet is set anew when the text size setting changes.
    if (event->type() == QEvent::StyleChange && !qFuzzyCompare(style_.scale, AppFonts::scale())) {
        // Style changes come for other reasons too; the check on the scale keeps those from laying
        // out the text again.
        style_ = style_.atCurrentScale();
        refresh();
    }
    QWidget::changeEvent(event);
}

void AppLabel::refresh() {
    // Has to come first: updateToolTip() may ask isElided(), which would otherwise answer from the
    // old lines.
    forgetLayout();
    updateGeometry();
    updateToolTip();
    update();
}

void AppLabel::updateToolTip() {
    switch (toolTipMode_) {
    case ToolTipMode::none: setToolTip({}); break;
    case ToolTipMode::always: setToolTip(text_); break;
    case ToolTipMode::whenElided: setToolTip(isElided() ? text_ : QString()); break;
    }
}
