#include "core/widgets/sidebar/sidebar_navigation_item.h"

#include "core/theme/app_assets.h"
#include "core/theme/app_motion.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {
constexpr int kIcon = 22;
constexpr int kPadding = 14;

QColor mix(const QColor& a, const QColor& b, qreal t) {
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}
}  // namespace

SidebarNavigationItem::SidebarNavigationItem(const QString& iconAsset, const QString& label, bool selected,
                                             bool expanded, QWidget* parent)
    : QAbstractButton(parent),
      iconAsset_(iconAsset),
      label_(label),
      selected_(selected),
      expanded_(expanded),
      selection_(selected ? 1.0 : 0.0),
      animation_(new QVariantAnimation(this)) {
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(label);
    animation_->setDuration(150);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        selection_ = value.toReal();
        update();
    });
    updateToolTip();
}

void SidebarNavigationItem::setLabel(const QString& label) {
    label_ = label;
    setAccessibleName(label);
    updateToolTip();
    update();
}

void SidebarNavigationItem::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    animation_->stop();
    animation_->setStartValue(selection_);
    animation_->setEndValue(selected ? 1.0 : 0.0);
    AppMotion::start(animation_);
}

void SidebarNavigationItem::setExpanded(bool expanded) {
    if (expanded == expanded_) return;
    expanded_ = expanded;
    updateToolTip();
    update();
}

void SidebarNavigationItem::updateToolTip() { setToolTip(expanded_ ? QString() : label_); }

void SidebarNavigationItem::setCompact(bool compact) {
    if (compact == compact_) return;
    compact_ = compact;
    updateGeometry();
}

QSize SidebarNavigationItem::sizeHint() const {
    return {expanded_ ? 220 : kHeight, compact_ ? kCompactHeight : kHeight};
}
QSize SidebarNavigationItem::minimumSizeHint() const { return {kHeight, compact_ ? kCompactHeight : kHeight}; }

// A button takes Space only; a page is opened with Return as readily.
void SidebarNavigationItem::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void SidebarNavigationItem::paintEvent(QPaintEvent*) {
    const AppThemeColors& colors = AppTheme::colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, 10, 10);

    QColor fill = Qt::transparent;
    if (underMouse() || hasFocus()) fill = colors.sidebarItemHover;
    fill = mix(fill, colors.sidebarItemSelected, selection_);
    painter.fillPath(path, fill);
    if (selection_ > 0) {
        // The indicator: the box's physical left edge, whatever the reading direction.
        painter.save();
        painter.setClipPath(path);
        painter.fillRect(QRectF(box.left(), box.top(), 2, box.height()),
                         withOpacity(colors.sidebarIndicator, selection_));
        painter.restore();
    }

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const qreal iconTop = (height() - kIcon) / 2.0;
    if (!expanded_ || width() < kIcon + 2 * kPadding + 24) {
        AppAssets::paint(painter, QRectF((width() - kIcon) / 2.0, iconTop, kIcon, kIcon), iconAsset_);
        return;
    }
    const qreal iconX = rtl ? width() - kPadding - kIcon : kPadding;
    AppAssets::paint(painter, QRectF(iconX, iconTop, kIcon, kIcon), iconAsset_);

    const QFont font = AppFonts::ui(14, selected_ ? 600 : 500);
    painter.setFont(font);
    painter.setPen(selected_ ? colors.sidebarForeground : colors.sidebarForegroundMuted);
    painter.setLayoutDirection(layoutDirection());
    const int textStart = kPadding + kIcon + 12;
    const QRect textRect = rtl ? QRect(kPadding, 0, width() - textStart - kPadding, height())
                               : QRect(textStart, 0, width() - textStart - kPadding, height());
    const QString shown = QFontMetrics(font).elidedText(label_, Qt::ElideRight, textRect.width());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine, shown);
}
