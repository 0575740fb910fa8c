#pragma once

#include "features/product/data/models/product_list.h"
#include "features/product/presentation/products/cubit/product_state.h"

#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <vector>

// What ProductCubit keeps beside one loaded catalogue so that a keystroke does not redo
// the expensive parts: lower-cased search texts and, per sort field, the ascending order
// of the catalogue, both built on first use. A filter then is one pass over that order.
class ProductFilterIndex {
public:
    explicit ProductFilterIndex(std::shared_ptr<const ProductList::Storage> storage);

    const std::shared_ptr<const ProductList::Storage>& storage() const { return storage_; }

    // The products that pass the category, unit and search filters, sorted by field.
    // search is already trimmed and lower-cased; none means no search.
    ProductList filter(std::optional<qint64> categoryId, std::optional<qint64> unitId,
                       const std::optional<QString>& search, ProductSortField field, bool ascending);

private:
    const ProductList::Order& ascendingOrder(ProductSortField field);
    void ensureSearchTexts();

    std::shared_ptr<const ProductList::Storage> storage_;
    std::vector<QString> lowerNames_;
    std::vector<QString> lowerSkus_;
    std::vector<QString> lowerBarcodes_;  // "" for none; only searched when hasBarcode_
    std::vector<bool> hasBarcode_;
    bool searchTextsReady_ = false;
    std::array<std::optional<ProductList::Order>, 6> orders_;
};
