#include "features/product/presentation/widgets/product_dropdown.h"

#include "core/localization/localization.h"

ProductDropdown::Options ProductDropdown::optionsFor(
    std::optional<ProductRefHandle> value, std::vector<ProductRefHandle> products,
    std::function<void(const std::optional<ProductRefHandle>&)> onChanged) {
    Options o;
    o.value = std::move(value);
    o.items = std::move(products);
    o.onChanged = std::move(onChanged);
    o.itemLabel = [](const ProductRefHandle& p) { return p->productName; };
    o.itemSearchText = [](const ProductRefHandle& p) {
        return p->productName + QLatin1Char(' ') + p->sku.value_or(QString());
    };
    o.itemSubtitle = [](const ProductRefHandle& p) { return p->sku.value_or(QString()); };
    o.itemCodes = [](const ProductRefHandle& p) {
        return QStringList{p->barcode.value_or(QString()), p->sku.value_or(QString())};
    };
    o.icon = QStringLiteral("inventory_2_outlined");
    o.hintText = trKey("products.selectPlaceholder");
    o.searchHintText = trKey("products.searchHint");
    o.emptyResultsText = trKey("products.notFound");
    o.showClear = true;
    o.maxViewHeight = 360;
    o.maxViewWidth = 420;
    return o;
}

ProductDropdown::ProductDropdown(std::optional<ProductRefHandle> value, std::vector<ProductRefHandle> products,
                                 std::function<void(const std::optional<ProductRefHandle>&)> onChanged, QWidget* parent)
    : SearchSelectDropdown<ProductRefHandle>(optionsFor(std::move(value), std::move(products), std::move(onChanged)),
                                             parent) {}
