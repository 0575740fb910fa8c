#include "features/product/presentation/products/cubit/product_filter_index.h"

#include <algorithm>
#include <numeric>

namespace {
const QString& createdAtOf(const ProductModel& product) {
    static const QString none;
    return product.createdAt ? *product.createdAt : none;
}
}  // namespace

ProductFilterIndex::ProductFilterIndex(std::shared_ptr<const ProductList::Storage> storage)
    : storage_(std::move(storage)) {}

void ProductFilterIndex::ensureSearchTexts() {
    if (searchTextsReady_) return;
    const auto& products = *storage_;
    lowerNames_.reserve(products.size());
    lowerSkus_.reserve(products.size());
    lowerBarcodes_.reserve(products.size());
    hasBarcode_.reserve(products.size());
    for (const ProductModel& p : products) {
        lowerNames_.push_back(p.name.toLower());
        lowerSkus_.push_back(p.sku.toLower());
        hasBarcode_.push_back(p.barcode.has_value());
        lowerBarcodes_.push_back(p.barcode ? p.barcode->toLower() : QString());
    }
    searchTextsReady_ = true;
}

const ProductList::Order& ProductFilterIndex::ascendingOrder(ProductSortField field) {
    auto& slot = orders_[static_cast<std::size_t>(field)];
    if (slot) return *slot;

    const auto& products = *storage_;
    ProductList::Order order(products.size());
    std::iota(order.begin(), order.end(), 0u);
    switch (field) {
    case ProductSortField::name:
    case ProductSortField::sku: {
        ensureSearchTexts();
        const auto& keys = field == ProductSortField::name ? lowerNames_ : lowerSkus_;
        std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
        break;
    }
    case ProductSortField::stock:
        std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            return products[a].currentStock < products[b].currentStock;
        });
        break;
    case ProductSortField::costPrice:
        std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            return products[a].costPrice < products[b].costPrice;
        });
        break;
    case ProductSortField::sellingPrice:
        std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            return products[a].sellingPrice < products[b].sellingPrice;
        });
        break;
    case ProductSortField::createdAt: {
        // The database hands the list over newest first, so this is usually one pass.
        const auto newerFirst = [&](const ProductModel& a, const ProductModel& b) {
            return createdAtOf(a) > createdAtOf(b);
        };
        if (std::is_sorted(products.begin(), products.end(), newerFirst)) {
            std::reverse(order.begin(), order.end());
        } else {
            std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
                return createdAtOf(products[a]) < createdAtOf(products[b]);
            });
        }
        break;
    }
    }
    slot = std::move(order);
    return *slot;
}

ProductList ProductFilterIndex::filter(std::optional<qint64> categoryId, std::optional<qint64> unitId,
                                       const std::optional<QString>& search, ProductSortField field, bool ascending) {
    const auto& products = *storage_;
    const ProductList::Order& order = ascendingOrder(field);
    if (search) ensureSearchTexts();

    const auto passes = [&](std::uint32_t i) {
        const ProductModel& p = products[i];
        if (categoryId && p.categoryId != *categoryId) return false;
        if (unitId && p.unitId != *unitId) return false;
        if (!search) return true;
        return lowerNames_[i].contains(*search) || lowerSkus_[i].contains(*search) ||
               (hasBarcode_[i] && lowerBarcodes_[i].contains(*search));
    };

    auto result = std::make_shared<ProductList::Order>();
    result->reserve(order.size());
    if (ascending) {
        for (std::uint32_t i : order)
            if (passes(i)) result->push_back(i);
    } else {
        for (auto it = order.rbegin(); it != order.rend(); ++it)
            if (passes(*it)) result->push_back(*it);
    }
    result->shrink_to_fit();
    return ProductList(storage_, std::move(result));
}
