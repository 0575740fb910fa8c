#pragma once

#include "features/product/data/models/product_model.h"

#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

// An immutable list of products that is cheap to copy. A list is a window over shared
// storage, optionally through an order of storage indexes, so filtered, sorted and paged
// lists share the products of the list they came from instead of copying them.
class ProductList {
public:
    using Storage = std::vector<ProductModel>;
    using Order = std::vector<std::uint32_t>;

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = ProductModel;
        using difference_type = std::ptrdiff_t;
        using pointer = const ProductModel*;
        using reference = const ProductModel&;

        const_iterator() = default;
        const_iterator(const ProductModel* base, const std::uint32_t* order, difference_type pos)
            : base_(base), order_(order), pos_(pos) {}

        reference operator*() const { return base_[order_ ? order_[pos_] : pos_]; }
        pointer operator->() const { return &**this; }
        reference operator[](difference_type n) const { return *(*this + n); }
        const_iterator& operator++() { ++pos_; return *this; }
        const_iterator operator++(int) { auto copy = *this; ++pos_; return copy; }
        const_iterator& operator--() { --pos_; return *this; }
        const_iterator operator--(int) { auto copy = *this; --pos_; return copy; }
        const_iterator& operator+=(difference_type n) { pos_ += n; return *this; }
        const_iterator& operator-=(difference_type n) { pos_ -= n; return *this; }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) { return a.pos_ - b.pos_; }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.pos_ == b.pos_; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.pos_ <=> b.pos_; }

    private:
        const ProductModel* base_ = nullptr;
        const std::uint32_t* order_ = nullptr;
        difference_type pos_ = 0;
    };

    ProductList() = default;
    // A new list holding these products in this order.
    explicit ProductList(std::vector<ProductModel> products);
    // The products of `storage` picked by `order` (every one, in storage order, when null).
    ProductList(std::shared_ptr<const Storage> storage, std::shared_ptr<const Order> order);

    qsizetype size() const { return size_; }
    bool isEmpty() const { return size_ == 0; }
    const ProductModel& operator[](qsizetype i) const {
        const qsizetype at = offset_ + i;
        return (*storage_)[order_ ? (*order_)[static_cast<std::size_t>(at)] : static_cast<std::size_t>(at)];
    }
    const ProductModel& at(qsizetype i) const;  // throws std::out_of_range
    const ProductModel& first() const { return (*this)[0]; }

    const_iterator begin() const;
    const_iterator end() const { return begin() + size_; }

    // The entries [from, from + count), both ends clamped to the list.
    ProductList mid(qsizetype from, qsizetype count) const;
    // A copy of the products (for callers that need to change them).
    std::vector<ProductModel> toVector() const;

    // True when both lists are the same window over the same storage and order: the
    // shared-list identity that states rely on.
    bool isSameList(const ProductList& other) const;

    const std::shared_ptr<const Storage>& storage() const { return storage_; }
    // Null when the list is its storage in storage order.
    const std::shared_ptr<const Order>& order() const { return order_; }
    // The whole of its storage, in storage order.
    bool isWholeStorage() const;

private:
    std::shared_ptr<const Storage> storage_;
    std::shared_ptr<const Order> order_;
    qsizetype offset_ = 0;
    qsizetype size_ = 0;
};
