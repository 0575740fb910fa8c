#include "features/product/presentation/widgets/product_card.h"

#include "core/components/status_chip.h"
#include "core/format/currency_formatter.h"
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

ProductCard::ProductCard(const ProductModel& product, const ProductCharacteristicChips::Data& chips, Actions actions,
                         QWidget* parent)
    : ProductCardBase(std::move(actions), parent) {
    // One line of figures under the name: a screen holds many rows.
    const auto tighten = [this] { layout()->setContentsMargins(4, AppTheme::dense(4), 4, AppTheme::dense(4)); };
    tighten();
    AppTheme::onChange(this, tighten);

    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(12, 4, 12, 4);
    row->setSpacing(0);
    row->addWidget(ProductCardParts::picture(40, 40, 24, 4, body, &picture_), 0, Qt::AlignVCenter);
    row->addSpacing(12);

    auto* details = new QVBoxLayout;
    details->setSpacing(2);
    name_ = ProductCardParts::name(14, body);
    details->addWidget(name_);
    auto* meta = new QHBoxLayout;
    meta->setSpacing(10);
    sku_ = ProductCardParts::sku(12, body);
    barcode_ = ProductCardParts::barcode(body);
    category_ = ProductCardParts::category(body);
    for (AppLabel* label : {sku_, barcode_, category_}) {
        label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        meta->addWidget(label);
    }
    chips_ = new ProductCharacteristicChips({}, 0, QString(), 3, body);
    meta->addWidget(chips_);
    meta->addStretch(1);
    details->addLayout(meta);
    row->addLayout(details, 1);
    row->addSpacing(12);

    price_ = new AppLabel(QString(), AppTextStyles::body().withWeight(700), body);
    price_->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    price_->setToolTipMode(AppLabel::ToolTipMode::whenElided);
    price_->setFixedWidth(kPriceWidth);
    row->addWidget(price_, 0, Qt::AlignVCenter);
    row->addSpacing(12);

    auto* stockColumn = new QVBoxLayout;
    stockColumn->setSpacing(2);
    stock_ = ProductCardParts::stock(13, body);
    stock_->setAlignment(Qt::AlignTrailing);
    stockColumn->addWidget(stock_, 0, Qt::AlignTrailing);
    status_ = new StatusChip(QString(), product.status, body);
    stockColumn->addWidget(status_, 0, Qt::AlignTrailing);
    auto* stockBox = new QWidget(body);
    stockBox->setFixedWidth(kStockWidth);
    stockBox->setLayout(stockColumn);
    stockColumn->setContentsMargins(0, 0, 0, 0);
    row->addWidget(stockBox, 0, Qt::AlignVCenter);
    row->addSpacing(12);

    buttons_ = makeButtons(18, 5, body);
    for (auto* b : buttons_) row->addWidget(b, 0, Qt::AlignVCenter);
    setChild(body);
    bind(product, chips);
}

void ProductCard::bindMore(const ProductModel& product) {
    price_->setText(CurrencyFormatter::format(product.sellingPrice));
    const QString code = product.barcode.value_or(QString());
    barcode_->setText(code);
    barcode_->setVisible(!code.isEmpty());
}
