#pragma once

#include <QString>
#include <QVariantMap>

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string_view>
#include <vector>

// A product at or below its minimum stock, as the dashboard lists it.
struct LowStockProductRef {
    QString id;
    QString name;
    qint64 currentStock = 0;
    qint64 minStock = 0;

    // Keys id, name, current_stock, min_stock (stock numbers truncated toward zero).
    static LowStockProductRef fromMap(const QVariantMap& row);
};

// The products at or below their minimum, in the dashboard's order. A shop lists tens of
// thousands: the list keeps every id and name in one text and its rows as plain numbers, so
// reading, copying and dropping it cost one allocation rather than two a row; a row becomes
// a LowStockProductRef of its own when it is read. Copies share everything; read only.
class LowStockList {
public:
    LowStockList() = default;
    LowStockList(std::initializer_list<LowStockProductRef> products);

    // Rows from UTF-8 texts, put in the order of `order` (ascending) by finish().
    class Builder {
    public:
        explicit Builder(qsizetype expected = 0);
        void add(qint64 order, std::string_view id, std::string_view name, qint64 currentStock, qint64 minStock);
        LowStockList finish();

    private:
        qsizetype append(std::string_view utf8);
        struct Added;
        std::vector<Added> added_;
        QString texts_;
    };

    qsizetype size() const { return data_ ? qsizetype(data_->rows.size()) : 0; }
    bool isEmpty() const { return size() == 0; }
    LowStockProductRef operator[](qsizetype i) const;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = LowStockProductRef;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = LowStockProductRef;
        const_iterator(const LowStockList* list, qsizetype at) : list_(list), at_(at) {}
        LowStockProductRef operator*() const { return (*list_)[at_]; }
        const_iterator& operator++() {
            ++at_;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return at_ == other.at_; }
        bool operator!=(const const_iterator& other) const { return at_ != other.at_; }

    private:
        const LowStockList* list_;
        qsizetype at_;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    friend bool operator==(const LowStockList& a, const LowStockList& b);

private:
    struct Row {
        qsizetype at;  // the id in texts, the name right after it
        qsizetype idSize;
        qsizetype nameSize;
        qint64 currentStock;
        qint64 minStock;
    };
    struct Data {
        QString texts;
        std::vector<Row> rows;
    };
    std::shared_ptr<const Data> data_;
};
