#pragma once

#include "features/product/data/models/product_list.h"
#include "features/product/presentation/cubit/product_state.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What ProductCubit keeps beside one loaded catalogue so that a keystroke does not redo
// the expensive parts: the lower-cased search texts and, per sort field, the ascending
// order of the catalogue, each built on first use. A filter then is one scan of the search
// texts and one pass over that order.
class ProductFilterIndex {
public:
    explicit ProductFilterIndex(std::shared_ptr<const ProductList::Storage> storage);

    const std::shared_ptr<const ProductList::Storage>& storage() const { return storage_; }

    // The products that pass the category, unit and search filters, sorted by field; with a
    // search, those whose name starts with it come first. search is already trimmed and
    // lower-cased; none means no search.
    ProductList filter(std::optional<qint64> categoryId, std::optional<qint64> unitId,
                       const std::optional<QString>& search, ProductSortField field, bool ascending);

    // The same text as QString::toLower, without its cost for plain ASCII.
    static QString lowerText(const QString& text);

private:
    const ProductList::Order& ascendingOrder(ProductSortField field);
    const std::vector<QString>& lowerKeys(ProductSortField field);
    void ensureSearchTexts();
    // One mark per product: kNameStarts when its folded name (SearchFold) starts with the needle,
    // kContains when the name, SKU or barcode holds it elsewhere, 0 when none does.
    static constexpr std::uint8_t kContains = 1;
    static constexpr std::uint8_t kNameStarts = 2;
    std::vector<std::uint8_t> matches(const QString& needle);

    std::shared_ptr<const ProductList::Storage> storage_;
    // Every product's lower-cased name, SKU and barcode in UTF-8, fields split by \x01 and
    // products by \0; offsets_[i] is where product i starts (plus one end offset).
    std::string searchText_;
    std::vector<std::size_t> offsets_;
    bool searchTextReady_ = false;
    std::vector<QString> lowerNames_;
    std::vector<QString> lowerSkus_;
    std::array<std::optional<ProductList::Order>, 6> orders_;
};
