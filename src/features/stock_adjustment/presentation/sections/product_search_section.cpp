#include "features/stock_adjustment/presentation/sections/product_search_section.h"

#include "core/localization/localization.h"
#include "core/utils/number_text.h"
#include "core/widgets/app_animation.h"
#include "features/product/presentation/cubit/product_cubit.h"
#include "features/stock_adjustment/presentation/cubit/stock_adjustment_cubit.h"
#include "features/stock_adjustment/presentation/sections/reason_dropdown.h"

#include <QBoxLayout>
#include <QStackedLayout>

namespace stock_adjustment {

QString ProductSearchSection::searchText(const ProductRow& product) {
    return product.name() + QLatin1Char(' ') + product.sku() + QLatin1Char(' ') + product.barcode().value_or(QString());
}

ProductSearchSection::ProductSearchSection(std::shared_ptr<StockAdjustmentCubit> cubit,
                                           std::shared_ptr<ProductCubit> products, QWidget* parent)
    : QWidget(parent), cubit_(std::move(cubit)), products_(std::move(products)) {
    layout_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
    layout_->setContentsMargins(16, 12, 16, 12);
    layout_->setSpacing(12);

    searchHost_ = new QWidget(this);
    auto* stack = new QStackedLayout(searchHost_);
    SearchSelectDropdown<ProductChoice>::Options options;
    options.itemLabel = [](const ProductChoice& c) { return c.product.name(); };
    options.itemSubtitle = [](const ProductChoice& c) { return c.product.sku(); };
    options.itemTrailing = [](const ProductChoice& c) { return quantityText(c.product.currentStock()); };
    options.itemSearchText = [](const ProductChoice& c) { return searchText(c.product); };
    options.itemCodes = [](const ProductChoice& c) {
        return QStringList{c.product.barcode().value_or(QString()), c.product.sku()};
    };
    options.icon = QStringLiteral("inventory_2");
    options.hintText = trKey("stockAdjustments.form.searchHint");
    options.emptyResultsText = trKey("stockAdjustments.form.noProductsFound");
    options.maxViewWidth = 420;
    options.maxViewHeight = 360;
    options.onChanged = [this](const std::optional<ProductChoice>& choice) {
        if (choice) cubit_->addProduct(StockAdjustmentItemModel::fromProduct(choice->product.toModel()));
    };
    options.itemPrice = [](const ProductChoice& c) { return c.product.toModel().sellingPrice; };
    options.wholeUnits = true;
    options.onScan = [this](const ProductChoice& choice, double quantity) {
        cubit_->addScanned(StockAdjustmentItemModel::fromProduct(choice.product.toModel()), qint64(quantity));
    };
    search_ = new SearchSelectDropdown<ProductChoice>(std::move(options), searchHost_);
    notFound_ = new AppAnimation(AppAnimation::Kind::notFound, searchHost_);
    notFound_->setFixedHeight(44);
    stack->addWidget(search_);
    stack->addWidget(notFound_);
    searchHost_->setFixedHeight(qMax(44, search_->sizeHint().height()));
    layout_->addWidget(searchHost_, 1, Qt::AlignTop);

    reason_ = new ReasonDropdown(
        std::nullopt,
        [this](std::optional<AdjustmentReason> reason) {
            cubit_->updateReason(reason);
            search_->setFocus(Qt::OtherFocusReason);  // for the next scan
        },
        this);
    layout_->addWidget(reason_, 0, Qt::AlignTop);

    connect(cubit_.get(), &CubitBase::stateChanged, this, [this] { render(); });
    connect(products_.get(), &CubitBase::stateChanged, this, [this] { renderProducts(); });
    renderProducts();
    render();
}

void ProductSearchSection::render() {
    const auto* loaded = std::get_if<StockAdjustmentLoaded>(&cubit_->state());
    if (!loaded) return;
    reason_->setReason(loaded->adjustment.reason);
}

void ProductSearchSection::renderProducts() {
    auto* stack = static_cast<QStackedLayout*>(searchHost_->layout());
    const auto* success = std::get_if<ProductSuccess>(&products_->state());
    if (!success) {
        stack->setCurrentWidget(notFound_);
        return;
    }
    shown_ = success->allProducts;
    std::vector<ProductChoice> choices;
    choices.reserve(shown_.size());
    for (qsizetype i = 0; i < shown_.size(); ++i) choices.push_back(ProductChoice{shown_.row(i)});
    search_->setItems(std::move(choices));
    stack->setCurrentWidget(search_);
}

bool ProductSearchSection::isStacked() const { return layout_->direction() == QBoxLayout::TopToBottom; }

void ProductSearchSection::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool stacked = width() < kWideWidth;
    if (stacked == isStacked()) return;
    layout_->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    // Stacked, both take the full width.
    layout_->setAlignment(reason_, stacked ? Qt::Alignment() : Qt::AlignTop);
    if (stacked) {
        reason_->setMinimumWidth(0);
        reason_->setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        reason_->setFixedWidth(220);
    }
}

}  // namespace stock_adjustment
