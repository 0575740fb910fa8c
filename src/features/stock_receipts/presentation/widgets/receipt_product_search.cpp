#include "features/stock_receipts/presentation/widgets/receipt_product_search.h"

#include "core/dependency_injection/service_locator.h"
#include "core/localization/localization.h"
#include "features/product/data/datasources/product_local_datasource.h"
#include "features/product/presentation/cubit/product_cubit.h"

#include <QVBoxLayout>

namespace stock_receipts {

ReceiptProductSearch::ReceiptProductSearch(OnProduct onProduct, QWidget* parent)
    : QWidget(parent),
      cubit_(std::make_shared<ProductCubit>(serviceLocator().get<ProductLocalDatasource>())),
      onProduct_(std::move(onProduct)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    SearchSelectDropdown<ProductChoice>::Options options;
    options.itemLabel = [](const ProductChoice& c) { return c.product.name(); };
    options.itemSubtitle = [](const ProductChoice& c) { return c.product.sku(); };
    options.itemSearchText = [](const ProductChoice& c) {
        return c.product.name() + QLatin1Char(' ') + c.product.sku() + QLatin1Char(' ') +
               c.product.barcode().value_or(QString());
    };
    options.itemCodes = [](const ProductChoice& c) {
        return QStringList{c.product.barcode().value_or(QString()), c.product.sku()};
    };
    options.onChanged = [this](const std::optional<ProductChoice>& choice) {
        if (choice) hand(*choice, 1);
    };
    options.onScan = [this](const ProductChoice& choice, double quantity) { hand(choice, qint64(quantity)); };
    options.itemPrice = [](const ProductChoice& c) { return c.product.toModel().sellingPrice; };
    options.wholeUnits = true;
    options.icon = QStringLiteral("qr_code_scanner");
    options.hintText = trKey("stockReceipts.form.scanHint");
    options.emptyResultsText = trKey("stockReceipts.form.noProductsFound");
    options.maxViewWidth = 520;
    search_ = new SearchSelectDropdown<ProductChoice>(std::move(options), this);
    layout->addWidget(search_);
    connect(cubit_.get(), &CubitBase::stateChanged, this, [this] { renderProducts(); });
    cubit_->getProducts();
    renderProducts();
}

ReceiptProductSearch::~ReceiptProductSearch() { cubit_->close(); }

void ReceiptProductSearch::renderProducts() {
    const auto* success = std::get_if<ProductSuccess>(&cubit_->state());
    if (!success) return;
    shown_ = success->allProducts;
    std::vector<ProductChoice> choices;
    choices.reserve(static_cast<std::size_t>(shown_.size()));
    for (qsizetype i = 0; i < shown_.size(); ++i) choices.push_back(ProductChoice{shown_.row(i)});
    search_->setItems(std::move(choices));
}

void ReceiptProductSearch::hand(const ProductChoice& choice, int quantity) {
    // The field shows no choice: each pick or scan adds to the receipt.
    search_->setValue(std::nullopt);
    if (onProduct_)
        onProduct_(ProductRef::fromProductRow(choice.product), choice.product.toModel().costPrice, quantity);
}

}  // namespace stock_receipts
