#include "features/product/presentation/widgets/product_card_parts.h"

#include "core/localization/localization.h"
#include "core/state/blind_counts.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/utils/number_text.h"
#include "core/widgets/app_icon_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/decorated_box.h"
#include "core/widgets/thumbnail_view.h"
#include "features/characteristics/presentation/widgets/characteristic_display_value.h"

#include <QHBoxLayout>

namespace ProductCardParts {

QWidget* picture(int width, int height, int iconSize, qreal radius, QWidget* parent, ThumbnailView** view) {
    auto* box = new DecoratedBox(
        [radius](const DecoratedBox&) {
            BoxDecoration d;
            d.fill = AppTheme::colors().surfaceContainerLow;
            d.radii = CornerRadii::all(radius);
            return d;
        },
        parent);
    if (width > 0) box->setFixedWidth(width);
    box->setFixedHeight(height);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    // Read from the picture's small copy off the UI thread; the icon shows until the picture
    // is ready, and for a missing or unreadable file.
    *view = new ThumbnailView(8, box);
    (*view)->setFallbackIcon(QStringLiteral("inventory_2"), iconSize, &AppThemeColors::primary);
    (*view)->setSource(ThumbnailCache::Source::smallCopy);
    layout->addWidget(*view);
    return box;
}

AppLabel* name(qreal size, QWidget* parent) {
    auto* label = new AppLabel(QString(), AppTextStyles::body().withSize(size).withWeight(700), parent);
    label->setToolTipMode(AppLabel::ToolTipMode::always);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

AppLabel* sku(qreal size, QWidget* parent) {
    auto* label = new AppLabel(QString(), AppTextStyles::mono().withSize(size).withWeight(700), parent);
    label->setColor(&AppThemeColors::primary);
    label->setToolTipMode(AppLabel::ToolTipMode::always);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

QString categoryText(const ProductModel& product) {
    return trKey("products.categoryLabel",
                 {{"category", product.categoryName && !product.categoryName->isEmpty() ? *product.categoryName
                                                                                        : QStringLiteral("—")}});
}

AppLabel* category(QWidget* parent) {
    auto* label = new AppLabel(QString(), AppTextStyles::bodySmall().withSize(10), parent);
    label->setColor(&AppThemeColors::onSurfaceMuted);
    label->setToolTipMode(AppLabel::ToolTipMode::always);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

AppLabel* barcode(QWidget* parent) {
    auto* label = new AppLabel(QString(), AppTextStyles::mono().withSize(12), parent);
    label->setColor(&AppThemeColors::onSurfaceMuted);
    label->setToolTipMode(AppLabel::ToolTipMode::whenElided);
    return label;
}

QString stockNumberText(double value) { return ::quantityText(value); }

QString stockText(const ProductModel& product) {
    if (BlindCounts::instance().contains(product.id)) return trKey("products.stockBeingCounted");
    return trKey("addProduct.previewStockValue", {{"count", stockNumberText(product.currentStock)}});
}

AppLabel* stock(qreal size, QWidget* parent) {
    return new AppLabel(QString(), AppTextStyles::mono().withSize(size).withWeight(700), parent);
}

QList<AppIconButton*> actions(int iconSize, int padding, const std::function<void()>& onView,
                              const std::function<void()>& onEdit, const std::function<void()>& onDelete,
                              QWidget* parent) {
    auto make = [&](const QString& icon, const ThemeColor& color, const QString& tip, const std::function<void()>& fn) {
        auto* button = new AppIconButton(icon, iconSize, color, parent);
        button->setPadding(padding);
        button->setToolTip(tip);
        button->setCursor(Qt::PointingHandCursor);
        QObject::connect(button, &QAbstractButton::clicked, parent, [fn] {
            if (fn) fn();
        });
        return button;
    };
    return {make(QStringLiteral("visibility"), &AppThemeColors::onSurfaceMuted, trKey("products.viewDetailsTooltip"),
                 onView),
            make(QStringLiteral("edit"), &AppThemeColors::primary, trKey("products.editTooltip"), onEdit),
            make(QStringLiteral("delete"), &AppThemeColors::error, trKey("products.deleteTooltip"), onDelete)};
}

QString displayKey(const ProductModel& p) {
    return QStringList{p.id,
                       p.name,
                       p.sku,
                       p.barcode.value_or(QString()),
                       QString::number(p.sellingPrice, 'g', 17),
                       p.categoryName.value_or(QString()),
                       QString::number(p.currentStock, 'g', 17),
                       QString::number(int(p.status)),
                       p.imageUrl.value_or(QString()),
                       QString::number(p.categoryId),
                       p.updatedAt.value_or(QString())}
        .join(QChar(0x1F));
}

}  // namespace ProductCardParts
