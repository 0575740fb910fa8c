#include "core/widgets/keyboard_shortcut_chip.h"

#include "core/theme/app_decorations.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

KeyboardShortcutChip::KeyboardShortcutChip(const QString& label, bool highlighted, QWidget* parent)
    : PaintedLabel(label, parent), highlighted_(highlighted) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void KeyboardShortcutChip::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    update();
}

QSize KeyboardShortcutChip::sizeHint() const {
    const AppTextStyle style = AppTextStyles::caption();
    const QFontMetricsF fm(style.font);
    const int w = static_cast<int>(std::ceil(fm.horizontalAdvance(label_))) + 16;
    const int h = static_cast<int>(std::ceil(style.font.pixelSize() * style.lineHeight)) + 8;
    return QSize(w, h);
}

void KeyboardShortcutChip::paintEvent(QPaintEvent*) {
    const AppThemeColors& c = AppTheme::colors();
    const AppTextStyle style = AppTextStyles::caption();
    QPainter painter(this);
    BoxDecoration box;
    box.radii = CornerRadii::all(4);
    if (highlighted_) {
        box.fill = withOpacity(c.primary, 0.14);
    } else {
        box.fill = c.surfaceContainer;
        box.border = c.outlineVariant;
    }
    paintBoxDecoration(painter, rect(), box);
    painter.setFont(style.font);
    painter.setPen(highlighted_ ? c.primary : themedTextColor(style.color).resolve());
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, label_);
}
