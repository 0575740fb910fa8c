#include "features/product/presentation/widgets/product_card.h"

#include "core/components/status_chip.h"
#include "core/format/currency_formatter.h"
#include "core/format/status_type.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_icon_button.h"
#include "core/widgets/app_label.h"
#include "features/product/presentation/widgets/product_card_parts.h"
#include "features/product/presentation/widgets/product_characteristic_chips.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Price and stock keep their columns from row to row.
constexpr int kPriceWidth = 120;
constexpr int kStockWidth = 150;

}  // namespace

ProductCard::ProductCard(const ProductModel& product, const ProductCharacteristicChips::Data& chips,
                         std::function<void()> onDelete, std::function<void()> onEdit, std::function<void()> onView,
                         QWidget* parent)
    : ProductCardBase(product, parent) {
    // One line of figures under the name: a screen holds many rows.
    const auto tighten = [this] { layout()->setContentsMargins(4, AppTheme::dense(4), 4, AppTheme::dense(4)); };
    tighten();
    AppTheme::onChange(this, tighten);

    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(12, 4, 12, 4);
    row->setSpacing(0);
    row->addWidget(ProductCardParts::picture(product, 40, 40, 24, 4, body), 0, Qt::AlignVCenter);
    row->addSpacing(12);

    auto* details = new QVBoxLayout;
    details->setSpacing(2);
    details->addWidget(ProductCardParts::name(product, 14, body));
    auto* meta = new QHBoxLayout;
    meta->setSpacing(10);
    AppLabel* sku = ProductCardParts::sku(product, 12, body);
    barcode_ = ProductCardParts::barcode(product, body);
    AppLabel* category = ProductCardParts::category(product, body);
    for (AppLabel* label : {sku, barcode_, category}) {
        label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        meta->addWidget(label);
    }
    chips_ = new ProductCharacteristicChips(chips, product.categoryId, product.id, 3, body);
    meta->addWidget(chips_);
    meta->addStretch(1);
    details->addLayout(meta);
    row->addLayout(details, 1);
    row->addSpacing(12);

    price_ = new AppLabel(CurrencyFormatter::format(product.sellingPrice), AppTextStyles::body().withWeight(700), body);
    price_->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    price_->setToolTipMode(AppLabel::ToolTipMode::whenElided);
    price_->setFixedWidth(kPriceWidth);
    row->addWidget(price_, 0, Qt::AlignVCenter);
    row->addSpacing(12);

    auto* stockColumn = new QVBoxLayout;
    stockColumn->setSpacing(2);
    auto* stock = ProductCardParts::stock(product, 13, body);
    stock->setAlignment(Qt::AlignTrailing);
    stockColumn->addWidget(stock, 0, Qt::AlignTrailing);
    stockColumn->addWidget(new StatusChip(StatusTypeLabel::label(product.status), product.status, body), 0,
                           Qt::AlignTrailing);
    auto* stockBox = new QWidget(body);
    stockBox->setFixedWidth(kStockWidth);
    stockBox->setLayout(stockColumn);
    stockColumn->setContentsMargins(0, 0, 0, 0);
    row->addWidget(stockBox, 0, Qt::AlignVCenter);
    row->addSpacing(12);

    buttons_ = ProductCardParts::actions(18, 5, onView, onEdit, onDelete, body);
    for (auto* b : buttons_) row->addWidget(b, 0, Qt::AlignVCenter);
    setChild(body);
}
