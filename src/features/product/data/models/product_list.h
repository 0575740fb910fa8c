#pragma once

#include "features/product/data/models/product_store.h"

#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

// An immutable list of products that is cheap to copy. A list is a window over a shared
// store, optionally through an order of store indexes, so filtered, sorted and paged lists
// share the products of the list they came from instead of copying them. Entries come out
// as ProductModel values made on the spot (for a page of cards, a form); a pass over many
// products reads them in place through row().
class ProductList {
public:
    using Storage = ProductStore;
    using Order = std::vector<std::uint32_t>;

    class const_iterator {
    public:
        // Entries are values: `->` needs somewhere to keep one.
        struct Arrow {
            ProductModel product;
            const ProductModel* operator->() const { return &product; }
        };
        using iterator_category = std::random_access_iterator_tag;
        using value_type = ProductModel;
        using difference_type = std::ptrdiff_t;
        using pointer = Arrow;
        using reference = ProductModel;

        const_iterator() = default;
        const_iterator(const ProductStore* base, const std::uint32_t* order, difference_type pos)
            : base_(base), order_(order), pos_(pos) {}

        reference operator*() const { return base_->model(index()); }
        pointer operator->() const { return Arrow{**this}; }
        reference operator[](difference_type n) const { return *(*this + n); }
        const_iterator& operator++() {
            ++pos_;
            return *this;
        }
        const_iterator operator++(int) {
            auto copy = *this;
            ++pos_;
            return copy;
        }
        const_iterator& operator--() {
            --pos_;
            return *this;
        }
        const_iterator operator--(int) {
            auto copy = *this;
            --pos_;
            return copy;
        }
        const_iterator& operator+=(difference_type n) {
            pos_ += n;
            return *this;
        }
        const_iterator& operator-=(difference_type n) {
            pos_ -= n;
            return *this;
        }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) { return a.pos_ - b.pos_; }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.pos_ == b.pos_; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.pos_ <=> b.pos_; }

    private:
        std::size_t index() const { return static_cast<std::size_t>(order_ ? order_[pos_] : pos_); }

        const ProductStore* base_ = nullptr;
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
    ProductModel operator[](qsizetype i) const { return storage_->model(storageIndex(i)); }
    ProductModel at(qsizetype i) const;  // throws std::out_of_range
    ProductModel first() const { return (*this)[0]; }
    // Entry i read in place; valid while this list (or another holding its store) lives.
    ProductRow row(qsizetype i) const { return storage_->row(storageIndex(i)); }

    const_iterator begin() const;
    const_iterator end() const { return begin() + size_; }

    // The entries [from, from + count), both ends clamped to the list.
    ProductList mid(qsizetype from, qsizetype count) const;
    // A copy of the products (for callers that need to change them).
    std::vector<ProductModel> toVector() const;
    // A new list of `product` followed by these entries, which it shares rather than copies.
    ProductList withFront(const ProductModel& product) const;

    // True when both lists are the same window over the same storage and order: the
    // shared-list identity that states rely on.
    bool isSameList(const ProductList& other) const;

    const std::shared_ptr<const Storage>& storage() const { return storage_; }
    // Null when the list is its storage in storage order.
    const std::shared_ptr<const Order>& order() const { return order_; }
    // The whole of its storage, in storage order.
    bool isWholeStorage() const;

private:
    std::size_t storageIndex(qsizetype i) const {
        const auto at = static_cast<std::size_t>(offset_ + i);
        return order_ ? (*order_)[at] : at;
    }

    std::shared_ptr<const Storage> storage_;
    std::shared_ptr<const Order> order_;
    qsizetype offset_ = 0;
    qsizetype size_ = 0;
};
