/*
 * Builds and narrows product lists that are windows, an offset and a size, over a shared store,
 * optionally read through an order of indexes. Narrowing copies two shared pointers and two
 * numbers and leaves the products alone. A default-made list has no store, which is why several
 * methods test for it.
 */
#include "features/product/data/models/product_list.h"

#include <algorithm>
#include <stdexcept>

ProductList::ProductList(std::vector<ProductModel> products)
    : storage_(ProductStore::fromModels(products)), size_(static_cast<qsizetype>(storage_->size())) {}

ProductList::ProductList(std::shared_ptr<const Storage> storage, std::shared_ptr<const Order> order)
    : storage_(std::move(storage)), order_(std::move(order)) {
    if (!storage_) storage_ = std::make_shared<const Storage>();
    size_ = static_cast<qsizetype>(order_ ? order_->size() : storage_->size());
}

ProductList ProductList::withFront(const ProductModel& product) const {
    const ProductStore empty;
    return ProductList(ProductStore::withFront(product, storage_ ? *storage_ : empty, order_ ? order_->data() : nullptr,
                                               static_cast<std::size_t>(offset_), static_cast<std::size_t>(size_)),
                       nullptr);
}

ProductModel ProductList::at(qsizetype i) const {
    if (i < 0 || i >= size_) throw std::out_of_range("ProductList::at: index out of range");
    return (*this)[i];
}

ProductList::const_iterator ProductList::begin() const {
    // Without a store the range is empty, since end() then adds a size of 0; otherwise the
    // iterator holds raw pointers, so the store must outlive it.
    if (!storage_) return {};
    return const_iterator(storage_.get(), order_ ? order_->data() : nullptr, 0) + offset_;
}

ProductList ProductList::mid(qsizetype from, qsizetype count) const {
    ProductList window = *this;
    // Of 10 entries, mid(8, 5) gives entries 8 and 9, and mid(-2, 5) gives entries 0 to 2.
    const qsizetype start = std::clamp<qsizetype>(from, 0, size_);
    const qsizetype stop = std::clamp<qsizetype>(from + count, 0, size_);
    window.offset_ = offset_ + start;
    window.size_ = std::max<qsizetype>(0, stop - start);
    return window;
}

std::vector<ProductModel> ProductList::toVector() const {
    std::vector<ProductModel> products;
    products.reserve(static_cast<std::size_t>(size_));
    for (qsizetype i = 0; i < size_; ++i) products.push_back((*this)[i]);
    return products;
}

bool ProductList::isSameList(const ProductList& other) const {
    // Compares pointers, not products: equal lists built separately differ.
    return storage_ == other.storage_ && order_ == other.order_ && offset_ == other.offset_ && size_ == other.size_;
}

bool ProductList::isWholeStorage() const {
    // An order makes this false even if it lists the rows in place.
    return !order_ && offset_ == 0 && storage_ && size_ == static_cast<qsizetype>(storage_->size());
}
