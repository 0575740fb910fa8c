#include "features/stock_adjustment/presentation/tables/adjustment_row.h"

#include "core/format/money_change.h"
#include "core/localization/localization.h"
#include "core/theme/app_motion.h"
#include "core/utils/number_text.h"
#include "core/widgets/app_icon_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/material_icon_view.h"
#include "features/stock_adjustment/presentation/tables/adjustment_quantity_field.h"
#include "features/stock_adjustment/presentation/widgets/warning_badge.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace stock_adjustment {

namespace {

QWidget* cell(QWidget* content, Qt::Alignment alignment) {
    auto* box = new QWidget;
    box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(4, 0, 4, 0);
    if (content) layout->addWidget(content, alignment == Qt::AlignLeading ? 1 : 0, alignment | Qt::AlignVCenter);
    return box;
}

}  // namespace

void addTableCells(QHBoxLayout* layout, const QList<QWidget*>& cells, const QList<Qt::Alignment>& alignments) {
    static const int fixed[] = {24, 0, 0, 0, 0, 0, 48};
    static const int flex[] = {0, 2, 1, 1, 1, 1, 0};
    layout->addSpacing(8);
    for (int i = 0; i < 7; ++i) {
        QWidget* box = cell(cells.value(i), alignments.value(i, Qt::AlignLeading));
        if (fixed[i] > 0) {
            box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
            box->setFixedWidth(fixed[i]);
            layout->addWidget(box);
        } else {
            layout->addWidget(box, flex[i]);
        }
    }
}

ProductInformation::ProductInformation(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new MaterialIconView(QStringLiteral("inventory_2"), 32, &AppThemeColors::primary, this));
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    name_ = new AppLabel({}, AppTextStyles::body().withWeight(700), this);
    name_->setToolTipMode(AppLabel::ToolTipMode::always);
    detail_ = new AppLabel({}, AppTextStyles::mono().withSize(11), this);
    detail_->setColor(&AppThemeColors::onSurfaceMuted);
    detail_->setToolTipMode(AppLabel::ToolTipMode::always);
    column->addWidget(name_);
    column->addWidget(detail_);
    row->addLayout(column, 1);
}

void ProductInformation::setItem(const StockAdjustmentItemModel& item) {
    name_->setText(item.productName);
    QVariantMap args{{QStringLiteral("sku"), item.sku}};
    // A missing barcode would leave its placeholder in the text.
    args.insert(QStringLiteral("barcode"), item.barcode.value_or(QStringLiteral("—")));
    detail_->setText(trKey("stockAdjustments.form.skuBarcode", args));
}

QString ProductInformation::detailText() const { return detail_->text(); }

QString currentStockText(double stock, const QString& unitName) {
    const QString number = quantityText(stock);
    return unitName.isEmpty() ? number : number + QLatin1Char(' ') + unitName;
}

QString inventoryValueText(double valueChange) { return MoneyChange::format(valueChange); }

NewStockWidget::NewStockWidget(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addStretch(1);
    value_ = new AppLabel({}, AppTextStyles::mono().withWeight(700), this);
    row->addWidget(value_);
    badge_ = new WarningBadge(WarningLevel::low, this);
    row->addWidget(badge_);
    row->addStretch(1);
}

void NewStockWidget::setItem(const StockAdjustmentItemModel& item) {
    value_->setText(quantityText(item.newStock()));
    if (item.newStock() <= 0)
        value_->setColor(&AppThemeColors::error);
    else if (item.isLowStock())
        value_->setColor(&AppThemeColors::warning);
    else
        value_->setColor(&AppThemeColors::onSurface);
    const auto level = warningLevelOf(item);
    if (level) badge_->setLevel(*level);
    badge_->setVisible(level.has_value());
}

AdjustmentRow::AdjustmentRow(int index, const StockAdjustmentItemModel& item, bool isSelected, Callbacks callbacks,
                             QWidget* parent)
    : QWidget(parent), index_(index), item_(item), selected_(isSelected), callbacks_(std::move(callbacks)) {
    setFixedHeight(56);
    setAttribute(Qt::WA_Hover);
    number_ = new AppLabel({}, AppTextStyles::mono(), this);
    information_ = new ProductInformation(this);
    current_ = new AppLabel({}, AppTextStyles::mono().withWeight(700), this);
    current_->setAlignment(Qt::AlignTrailing);
    quantity_ = new AdjustmentQuantityField(
        item,
        [this](qint64 q) {
            if (callbacks_.onQuantityChanged) callbacks_.onQuantityChanged(q);
        },
        this);
    quantity_->setOnEntered([this] {
        if (callbacks_.onQuantityEntered) callbacks_.onQuantityEntered();
    });
    newStock_ = new NewStockWidget(this);
    value_ = new AppLabel({}, AppTextStyles::mono().withWeight(600), this);
    remove_ = new AppIconButton(QStringLiteral("delete_outline"), 24, &AppThemeColors::onSurfaceMuted, this);
    remove_->setHighlightColor(&AppThemeColors::errorContainer);
    remove_->setPadding(4);
    remove_->setToolTip(trKey("stockAdjustments.form.removeRowTooltip"));
    connect(remove_, &QAbstractButton::clicked, this, [this] {
        if (callbacks_.onRemove) callbacks_.onRemove();
    });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 1);
    layout->setSpacing(0);
    addTableCells(layout, {number_, information_, current_, quantity_, newStock_, value_, remove_},
                  {Qt::AlignLeading, Qt::AlignLeading, Qt::AlignLeading, Qt::AlignHCenter, Qt::AlignLeading,
                   Qt::AlignLeading, Qt::AlignHCenter});

    animation_ = AppMotion::progress(this, 150, [this](qreal v) {
        progress_ = v;
        update();
    });
    fromBackground_ = targetBackground();
    fromSelected_ = selected_;
    refresh(false);
}

void AdjustmentRow::setData(int index, const StockAdjustmentItemModel& item, bool isSelected) {
    fromBackground_ = background();
    fromSelected_ = selected_;
    index_ = index;
    item_ = item;
    selected_ = isSelected;
    refresh(fromBackground_ != targetBackground() || fromSelected_ != selected_);
}

void AdjustmentRow::detach() {
    quantity_->detach();
    callbacks_ = {};
}

void AdjustmentRow::refresh(bool animate) {
    number_->setText(QString::number(index_ + 1));
    information_->setItem(item_);
    current_->setText(currentStockText(item_.currentStock, item_.unitName.value_or(QString())));
    quantity_->setItem(item_);
    newStock_->setItem(item_);
    value_->setText(inventoryValueText(item_.valueChange()));
    if (item_.valueChange() > 0)
        value_->setColor(&AppThemeColors::primary);
    else if (item_.valueChange() < 0)
        value_->setColor(&AppThemeColors::error);
    else
        value_->setColor(&AppThemeColors::outline);
    if (animate) {
        progress_ = 0.0;
        animation_->stop();
        AppMotion::start(animation_);
    } else {
        progress_ = 1.0;
    }
    update();
}

QColor AdjustmentRow::targetBackground() const {
    const auto& c = AppTheme::colors();
    if (item_.isNegativeInventory()) return withOpacity(c.error, 0.06);
    if (selected_) return c.surfaceContainer;
    return Qt::transparent;
}

QColor AdjustmentRow::background() const {
    const QColor to = targetBackground();
    if (progress_ >= 1.0) return to;
    const QColor from = fromBackground_.isValid() ? fromBackground_ : QColor(Qt::transparent);
    auto mix = [&](float a, float b) { return a + (b - a) * float(progress_); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()), mix(from.blueF(), to.blueF()),
                            mix(from.alphaF(), to.alphaF()));
}

void AdjustmentRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const auto& c = AppTheme::colors();
    painter.fillRect(rect(), background());
    if (selected_) {
        QColor accent = c.primary;
        if (!fromSelected_) accent.setAlphaF(float(progress_));
        const int x = layoutDirection() == Qt::RightToLeft ? width() - 2 : 0;
        painter.fillRect(QRect(x, 0, 2, height()), accent);
    }
    painter.fillRect(QRect(0, height() - 1, width(), 1), withOpacity(c.outlineVariant, 0.5));
}

void AdjustmentRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && callbacks_.onTap) {
        event->accept();
        callbacks_.onTap();
        return;
    }
    QWidget::mousePressEvent(event);
}

}  // namespace stock_adjustment
