#include "features/sale_history/presentation/sections/sale_items_table.h"

#include "core/format/currency_formatter.h"
#include "core/localization/localization.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_label.h"
#include "core/widgets/app_scroll_behavior.h"
#include "core/widgets/decorated_box.h"
#include "features/sale_history/presentation/widgets/sale_view_helpers.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace sale_history {

namespace {

constexpr int kShares[] = {4, 2, 1, 2};

QWidget* cellsRow(const QList<QWidget*>& cells, QWidget* parent, bool heading) {
    auto* row = new QWidget(parent);
    if (heading) {
        row->setAutoFillBackground(true);
        QPalette palette = row->palette();
        palette.setColor(QPalette::Window, AppTheme::colors().background);
        row->setPalette(palette);
    }
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, heading ? 10 : 12, 12, heading ? 10 : 12);
    layout->setSpacing(12);
    for (int i = 0; i < cells.size(); ++i) {
        cells[i]->setParent(row);
        cells[i]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        layout->addWidget(cells[i], kShares[i]);
    }
    return row;
}

}  // namespace

SaleItemsTable::SaleItemsTable(const QList<SaleItemModel>& items, const QList<SaleItemModel>& refunded, QWidget* parent)
    : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    area_ = makeScrollArea(Qt::Horizontal, this);
    outer->addWidget(area_);

    auto* content = new QWidget;
    content->setMinimumWidth(400);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const AppTextStyle headStyle = AppTextStyles::caption().withWeight(600);
    QList<QWidget*> head;
    for (const char* key : {"sales.colProduct", "sales.colUnitPrice", "sales.colQty", "sales.colTotal"}) {
        auto* label = new AppLabel(trKey(key), headStyle);
        label->setColor(&AppThemeColors::onSurfaceVariant);
        head << label;
    }
    column->addWidget(cellsRow(head, content, true));
    column->addWidget(horizontalDivider(content));
    // given: a line given back, its amount taken off and drawn in the refund's colour.
    const auto addLine = [&](const SaleItemModel& item, bool given) {
        const double total = item.quantity * item.sellingPrice;
        const QStringList texts{item.product.name, CurrencyFormatter::format(item.sellingPrice),
                                quantityText(item.quantity), CurrencyFormatter::format(given ? -total : total)};
        (given ? refundedRowTexts_ : rowTexts_) << texts;
        auto* name = new AppLabel(texts[0], AppTextStyles::body().withWeight(500));
        auto* price = new AppLabel(texts[1], AppTextStyles::body());
        price->setColor(&AppThemeColors::onSurfaceVariant);
        auto* quantity = new AppLabel(texts[2], AppTextStyles::body());
        auto* amount = new AppLabel(texts[3], AppTextStyles::body().withWeight(700));
        if (given) amount->setColor(&AppThemeColors::warning);
        for (AppLabel* label : {name, price, amount}) label->setToolTipMode(AppLabel::ToolTipMode::whenElided);
        // The amounts are masked while the administrator lock is on, as the page's totals are.
        column->addWidget(cellsRow({name, protectedAmount(price), quantity, protectedAmount(amount)}, content, false));
    };
    for (int i = 0; i < items.size(); ++i) {
        if (i > 0) column->addWidget(horizontalDivider(content));
        addLine(items[i], false);
    }
    if (!refunded.isEmpty()) {
        if (!items.isEmpty()) column->addWidget(horizontalDivider(content));
        auto* heading = new AppLabel(trKey("sales.refundedItems"), headStyle);
        heading->setObjectName(QStringLiteral("refundedHeading"));
        heading->setColor(&AppThemeColors::warning);
        column->addWidget(cellsRow({heading}, content, true));
        for (int i = 0; i < refunded.size(); ++i) {
            column->addWidget(horizontalDivider(content));
            addLine(refunded[i], true);
        }
    }
    area_->setWidget(content);
    makeScrollAreaTransparent(area_);
    // Shows every line: the card scrolls, not the table.
    area_->setMinimumHeight(content->sizeHint().height());
    area_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QScrollBar* SaleItemsTable::horizontalScrollBar() const { return area_->horizontalScrollBar(); }

void SaleItemsTable::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(AppTheme::colors().cardBorder, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

}  // namespace sale_history
