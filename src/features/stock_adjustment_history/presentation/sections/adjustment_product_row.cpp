#include "features/stock_adjustment_history/presentation/sections/adjustment_product_row.h"

#include "core/localization/localization.h"
#include "core/widgets/app_label.h"
#include "features/stock_adjustment_history/presentation/widgets/history_format.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace stock_adjustment_history {

namespace {

QVBoxLayout* stack(QHBoxLayout* row, int flex) {
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    row->addLayout(column, flex);
    return column;
}

AppLabel* text(const QString& value, const AppTextStyle& style, QWidget* parent,
               Qt::Alignment align = Qt::AlignLeading) {
    auto* label = new AppLabel(value, style, parent);
    label->setAlignment(align);
    label->setToolTipMode(AppLabel::ToolTipMode::always);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

}  // namespace

AdjustmentProductRow::AdjustmentProductRow(const ProductAdjustmentModel& line, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    const AppTextStyle body = AppTextStyles::bodySmall();

    auto* product = stack(row, 4);
    product->addWidget(text(line.name, body.withWeight(600), this));
    auto* sku = text(line.sku, AppTextStyles::mono().withSize(12), this);
    sku->setColor(&AppThemeColors::onSurfaceMuted);
    product->addWidget(sku);
    product->addStretch(1);

    auto* change = stack(row, 2);
    const bool negative = line.adjustmentQuantity < 0;
    quantity_ = text((negative ? QString() : QStringLiteral("+")) + formatWhole(line.adjustmentQuantity),
                     body.withWeight(600), this, Qt::AlignTrailing);
    quantity_->setColor(negative ? &AppThemeColors::error : &AppThemeColors::primary);
    change->addWidget(quantity_);
    auto* previous =
        text(trKey("stockAdjustments.previousStock", {{QStringLiteral("value"), formatWhole(line.currentStock)}}),
             AppTextStyles::caption().withWeight(600).withLetterSpacing(0), this, Qt::AlignTrailing);
    previous->setColor(&AppThemeColors::onSurfaceMuted);
    change->addWidget(previous);
    change->addStretch(1);

    auto* after = stack(row, 2);
    newStock_ = text(formatWhole(line.newStock()), body.withWeight(600), this, Qt::AlignTrailing);
    after->addWidget(newStock_);
    status_ =
        text(stock_adjustment_history::stockStatusLabel(line.stockStatus()),
             AppTextStyles::caption().withSize(10).withWeight(700).withLetterSpacing(0.6), this, Qt::AlignTrailing);
    status_->setColor(stockStatusColor(line.stockStatus()));
    after->addWidget(status_);
    after->addStretch(1);
}

}  // namespace stock_adjustment_history
