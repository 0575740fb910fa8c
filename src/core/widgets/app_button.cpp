#include "core/widgets/app_button.h"

#include "core/localization/localization.h"
#include "core/theme/app_decorations.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/widgets/progress_spinner.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include <cmath>

namespace {

constexpr int kIconSize = 16;
constexpr int kIconGap = 8;

AppTextStyle labelStyle(AppButton::Variant variant, bool iconForm) {
    if (!iconForm) return AppTextStyles::button();
    Q_UNUSED(variant);
    return AppTextStyles::bodySmall().withWeight(600);
}

int fixedHeight() { return AppTheme::dense(44); }

QMargins padding(bool iconForm) {
    const int side = AppTheme::dense(iconForm ? 12 : 16);
    return iconForm ? QMargins(side, AppTheme::dense(10), side, AppTheme::dense(10)) : QMargins(side, 0, side, 0);
}

}  // namespace

AppButton::AppButton(Variant variant, const QString& label, std::function<void()> onPressed, const QString& iconName,
                     QWidget* parent)
    : QAbstractButton(parent), variant_(variant), icon_(iconName), onPressed_(std::move(onPressed)) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (onPressed_ && !loading_) onPressed_();
    });
    refreshEnabled();
}

void AppButton::setLabel(const QString& label) {
    setText(label);
    updateGeometry();
    update();
}

void AppButton::setIconName(const QString& name) {
    icon_ = name;
    if (spinner_) {
        delete spinner_;
        spinner_ = nullptr;
    }
    setLoading(loading_);
    updateGeometry();
    update();
}

void AppButton::setOnPressed(std::function<void()> onPressed) {
    onPressed_ = std::move(onPressed);
    refreshEnabled();
}

void AppButton::setLoading(bool loading) {
    loading_ = loading;
    if (loading && !spinner_) {
        const bool iconForm = hasIconForm();
        const int diameter = iconForm ? 16 : 24;
        const qreal stroke = iconForm ? 2.0 : 2.5;
        spinner_ = new ProgressSpinner(diameter, stroke, QColor(), this);
        spinner_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    if (spinner_) {
        spinner_->setColor(foreground());
        spinner_->setVisible(loading);
        placeSpinner();
    }
    refreshEnabled();
    update();
}

void AppButton::refreshEnabled() { setEnabled(onPressed_ && !loading_); }

QColor AppButton::foreground() const {
    const AppThemeColors& c = AppTheme::colors();
    if (variant_ == Variant::primary) return c.onPrimary;
    return hasIconForm() ? c.onSurfaceMuted : c.primary;
}

QSize AppButton::sizeHint() const {
    const bool iconForm = hasIconForm();
    const AppTextStyle style = labelStyle(variant_, iconForm);
    const QFontMetricsF fm(style.font);
    const QMargins pad = padding(iconForm);
    const int textWidth = static_cast<int>(std::ceil(fm.horizontalAdvance(text())));
    if (!iconForm) return QSize(qMax(64, textWidth + pad.left() + pad.right()), fixedHeight());
    const int line = static_cast<int>(std::ceil(qMax<qreal>(kIconSize, style.font.pixelSize() * style.lineHeight)));
    return QSize(pad.left() + kIconSize + kIconGap + textWidth + pad.right(), pad.top() + line + pad.bottom());
}

QSize AppButton::minimumSizeHint() const {
    const QSize hint = sizeHint();
    const bool iconForm = hasIconForm();
    const QMargins pad = padding(iconForm);
    const int minWidth = pad.left() + pad.right() + (iconForm ? kIconSize + kIconGap : 0) + 24;
    return QSize(qMin(hint.width(), minWidth), hint.height());
}

void AppButton::placeSpinner() {
    if (!spinner_) return;
    const QSize s = spinner_->size();
    if (hasIconForm()) {
        const QMargins pad = padding(true);
        const QRect logical(pad.left(), (height() - s.height()) / 2, s.width(), s.height());
        spinner_->setGeometry(QStyle::visualRect(layoutDirection(), rect(), logical));
    } else {
        spinner_->move((width() - s.width()) / 2, (height() - s.height()) / 2);
    }
}

void AppButton::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    placeSpinner();
}

void AppButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LayoutDirectionChange) placeSpinner();
    QAbstractButton::changeEvent(event);
}

bool AppButton::event(QEvent* event) {
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) update();
    return QAbstractButton::event(event);
}

void AppButton::paintEvent(QPaintEvent*) {
    const AppThemeColors& c = AppTheme::colors();
    const bool iconForm = hasIconForm();
    const bool enabled = isEnabled();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    BoxDecoration box;
    box.radii = CornerRadii::all(iconForm ? 12 : 8);
    QRectF area = rect();
    if (variant_ == Variant::primary) {
        box.fill = enabled ? c.primary : withOpacity(c.onSurface, 0.12);
        if (iconForm && enabled) {
            box.shadows = {BoxShadow{QColor(0, 0, 0, 60), QPointF(0, 1), 2}};
            area.adjust(0, 0, 0, -1);
        }
    } else if (iconForm) {
        box.fill = c.surfaceContainerLowest;
        box.border = enabled ? c.outline : withOpacity(c.onSurface, 0.12);
        box.borderWidth = 1;
    } else {
        box.border = enabled ? c.primary : withOpacity(c.onSurface, 0.12);
        box.borderWidth = 1.5;
    }
    paintBoxDecoration(painter, area, box);

    // hover, focus and press feedback: the foreground colour laid over the fill
    qreal overlay = 0;
    if (enabled) {
        if (isDown()) {
            overlay = 0.10;
        } else if (hasFocus()) {
            overlay = 0.10;
        } else if (underMouse()) {
            overlay = 0.08;
        }
    }
    if (overlay > 0) {
        painter.fillPath(roundedRectPath(area, box.radii), withOpacity(foreground(), overlay));
    }
    if (enabled && hasFocus() && focusPolicy() != Qt::NoFocus) {
        QPen pen(AppTheme::current().focusHighlight, 2);
        painter.setPen(pen);
        painter.drawPath(roundedRectPath(area.adjusted(1, 1, -1, -1), box.radii));
    }

    const AppTextStyle style = labelStyle(variant_, iconForm);
    QColor labelColor;
    if (variant_ == Variant::primary) {
        labelColor = c.onPrimary;
    } else if (iconForm) {
        labelColor = themedTextColor(style.color).resolve();
    } else {
        labelColor = c.primary;
    }
    const QMargins pad = padding(iconForm);
    painter.setLayoutDirection(layoutDirection());
    if (!iconForm) {
        if (loading_) return;  // the spinner alone
        const QRectF textRect = QRectF(rect()).marginsRemoved(QMarginsF(pad));
        painter.setFont(style.font);
        painter.setPen(labelColor);
        const QString shown = QFontMetricsF(style.font).elidedText(text(), Qt::ElideRight, textRect.width());
        painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, shown);
        return;
    }
    const QRect iconLogical(pad.left(), (height() - kIconSize) / 2, kIconSize, kIconSize);
    if (!loading_) {
        MaterialIcons::paint(painter, QStyle::visualRect(layoutDirection(), rect(), iconLogical), icon_, foreground(),
                             kIconSize);
    }
    const int textLeft = pad.left() + kIconSize + kIconGap;
    const QRect textLogical(textLeft, 0, width() - textLeft - pad.right(), height());
    painter.setFont(style.font);
    painter.setPen(labelColor);
    const QString shown = QFontMetricsF(style.font).elidedText(text(), Qt::ElideRight, textLogical.width());
    painter.drawText(QStyle::visualRect(layoutDirection(), rect(), textLogical),
                     QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine,
                     shown);
}

SecondaryButton* SecondaryButton::cancel(std::function<void()> onPressed, QWidget* parent) {
    auto* button = new SecondaryButton(trKey("common.cancel"), std::move(onPressed), QString(), parent);
    button->setMinimumWidth(110);
    return button;
}
