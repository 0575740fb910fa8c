#include "core/widgets/icon_badge.h"

#include "core/widgets/decorated_box.h"
#include "core/widgets/material_icon_view.h"

#include <QHBoxLayout>

DecoratedBox* makeIconBadge(const QString& icon, const QColor& fill, const ThemeColor& color, int side, int iconSize,
                            int radius, QWidget* parent) {
    auto* badge = new DecoratedBox(
        [fill, radius](const DecoratedBox&) {
            BoxDecoration d;
            d.fill = fill;
            d.radii = CornerRadii::all(radius);
            return d;
        },
        parent);
    badge->setFixedSize(side, side);
    auto* layout = new QHBoxLayout(badge);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new MaterialIconView(icon, iconSize, color, badge), 0, Qt::AlignCenter);
    return badge;
}
