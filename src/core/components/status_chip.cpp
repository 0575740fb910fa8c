#include "core/components/status_chip.h"

#include "core/theme/app_decorations.h"
#include "core/theme/app_text_styles.h"
#include "core/widgets/screen_scale.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QStyle>

#include <cmath>

namespace {
AppTextStyle chipStyle(qreal pixelSize) { return AppTextStyles::caption().withWeight(500).withSize(pixelSize); }

qreal lineBox(const AppTextStyle& s) {
    return std::ceil(qMax(QFontMetricsF(s.font).height(), s.font.pixelSize() * s.lineHeight));
}
}  // namespace

StatusChip::StatusChip(const QString& label, StatusType type, QWidget* parent)
    : PaintedLabel(label, parent), type_(type) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&ScreenScale::instance(), &ScreenScale::changed, this, [this] {
        hint_ = QSize();
        updateGeometry();
        update();
    });
}

void StatusChip::setStatus(const QString& label, StatusType type) {
    if (label == label_ && type == type_) return;
    label_ = label;
    type_ = type;
    updateGeometry();
    update();
}

StatusChip::Colors StatusChip::colorsFor(StatusType type) {
    using C = AppThemeColors;
    switch (type) {
    case StatusType::inStock: return {&C::successContainer, &C::success, true};
    case StatusType::lowStock: return {&C::warningContainer, &C::warningText, true};
    case StatusType::outOfStock: return {&C::errorContainer, &C::error, true};
    case StatusType::active: return {&C::successContainer, &C::success, true};
    case StatusType::inactive: return {&C::surfaceContainerLow, &C::secondary, false};
    case StatusType::pending: return {&C::infoContainer, &C::info, false};
    case StatusType::completed: return {&C::successContainer, &C::success, false};
    case StatusType::cancelled: return {&C::errorContainer, &C::error, false};
    }
    return {&C::surfaceContainerLow, &C::secondary, false};
}

qreal StatusChip::fontPixelSize() const { return qBound<qreal>(5, Scale::sp(8), 12); }

QSize StatusChip::sizeHint() const {
    const qreal pixels = fontPixelSize();
    if (hint_.isValid() && hintLabel_ == label_ && hintPixels_ == pixels && hintDot_ == hasDot()) return hint_;
    hint_ = measure(pixels);
    hintLabel_ = label_;
    hintPixels_ = pixels;
    hintDot_ = hasDot();
    return hint_;
}

QSize StatusChip::measure(qreal pixels) const {
    const AppTextStyle style = chipStyle(pixels);
    const qreal text = QFontMetricsF(style.font).horizontalAdvance(label_);
    qreal w = 2 * Scale::w(5) + text;
    if (hasDot()) w += Scale::r(6) + Scale::w(6);
    const qreal h = 2 * Scale::h(4) + qMax(lineBox(style), Scale::r(6));
    return QSize(static_cast<int>(std::ceil(w)) + 1, static_cast<int>(std::ceil(h)));
}

void StatusChip::paintEvent(QPaintEvent*) {
    const Colors colors = colorsFor(type_);
    const QColor fg = colors.foreground.resolve();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    BoxDecoration box;
    box.fill = colors.background.resolve();
    box.radii = CornerRadii::all(Scale::r(9999));
    paintBoxDecoration(painter, rect(), box);

    const AppTextStyle style = chipStyle(fontPixelSize());
    qreal x = Scale::w(5);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    if (colors.dot) {
        const qreal d = Scale::r(6);
        const qreal left = rtl ? width() - x - d : x;
        painter.setPen(Qt::NoPen);
        painter.setBrush(fg);
        painter.drawEllipse(QRectF(left, (height() - d) / 2, d, d));
        x += d + Scale::w(6);
    }
    painter.setFont(style.font);
    painter.setPen(fg);
    const qreal textWidth = width() - x - Scale::w(5);
    const QRectF textRect(rtl ? width() - x - textWidth : x, 0, textWidth, height());
    painter.setLayoutDirection(layoutDirection());
    painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, label_);
}

StatusPill::StatusPill(const ThemeColor& backgroundColor, const ThemeColor& foregroundColor, const ThemeColor& dotColor,
                       const QString& label, QWidget* parent)
    : PaintedLabel(label, parent), background_(backgroundColor), foreground_(foregroundColor), dot_(dotColor) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString StatusPill::shownText() const { return QLocale().toUpper(label_); }

QSize StatusPill::sizeHint() const {
    const AppTextStyle style = AppTextStyles::caption();
    const qreal text = QFontMetricsF(style.font).horizontalAdvance(shownText());
    return QSize(static_cast<int>(std::ceil(8 + 6 + 2 + text + 8)) + 1, static_cast<int>(lineBox(style)) + 4);
}

void StatusPill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor dot = dot_.resolve();
    BoxDecoration box;
    box.fill = background_.resolve();
    box.border = withOpacity(dot, 0.30);
    box.radii = CornerRadii::all(9999);
    paintBoxDecoration(painter, rect(), box);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const qreal dotLeft = rtl ? width() - 8 - 6 : 8;
    painter.setPen(Qt::NoPen);
    painter.setBrush(dot);
    painter.drawEllipse(QRectF(dotLeft, (height() - 6) / 2.0, 6, 6));
    const AppTextStyle style = AppTextStyles::caption();
    painter.setFont(style.font);
    painter.setPen(foreground_.resolve());
    const QRectF textRect = rtl ? QRectF(8, 0, width() - 8 - 16, height()) : QRectF(16, 0, width() - 16 - 8, height());
    painter.setLayoutDirection(layoutDirection());
    painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, shownText());
}
