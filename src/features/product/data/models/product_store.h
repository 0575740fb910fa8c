#pragma once

#include "features/product/data/models/product_model.h"

#include <QAnyStringView>
#include <QString>
#include <QStringDecoder>
#include <QStringView>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class ProductStore;
class ProductStoreBuilder;

// One product of a store, read in place. Texts come out sharing the store's memory, so
// reading a name costs no allocation; the store must outlive the row.
class ProductRow {
public:
    ProductRow() = default;
    ProductRow(const ProductStore* store, std::uint32_t index) : store_(store), index_(index) {}

    QString id() const;
    QString name() const;
    QString sku() const;
    std::optional<QString> barcode() const;
    QStringView nameView() const;
    std::optional<QStringView> barcodeView() const;
    double currentStock() const;
    const std::optional<QString>& categoryName() const;
    ProductModel toModel() const;

    std::uint32_t index() const { return index_; }

private:
    const ProductStore* store_ = nullptr;
    std::uint32_t index_ = 0;
};

// A catalogue held compactly: a fixed record per product with its numbers and one block
// holding all its texts, category and unit names once each. About half of what a list of
// ProductModel costs. Built once, then only read.
//
// A text handed out shares its row's block, and a copy of it that grows keeps the texts
// laid out before it as room: one block per row keeps that to a few hundred bytes, where a
// block shared by many rows would cost its whole size on each such copy.
class ProductStore {
public:
    // In the order they lie in a row's block: the name, the text most often added to, first.
    enum Text : std::uint8_t { Name, Sku, Barcode, Id, ImageUrl, Note, CreatedAt, UpdatedAt, TextCount };
    struct Numbers {
        qint64 categoryId = 0;
        qint64 unitId = 0;
        double costPrice = 0;
        double sellingPrice = 0;
        double minStock = 0;
        double currentStock = 0;
    };

private:
    struct Record {
        Numbers numbers;
        QTypedArrayData<char16_t>* block = nullptr;  // one reference held by the store
        // Where each text ends in the block; texts are laid out in order, each closed by a null.
        // A row whose texts pass 65,535 characters keeps its ends in longEnds_ instead.
        std::array<std::uint16_t, TextCount> ends{};
        std::uint32_t categoryName = 0;
        std::uint32_t unitName = 0;
        std::uint8_t present = 0;  // one bit per text
        // The two times, nearly always plain ASCII, lie after the other texts as one byte a
        // character, without nulls; their ends count bytes from there.
        bool narrowTimes = false;
        bool longRow = false;
    };

public:
    // Where each text of a row ends, as the builder lays them out.
    using Ends = std::array<std::uint32_t, TextCount>;
    using Builder = ProductStoreBuilder;

    ProductStore() = default;
    ~ProductStore();
    ProductStore(const ProductStore&) = delete;
    ProductStore& operator=(const ProductStore&) = delete;
    ProductStore(ProductStore&& other) noexcept;
    ProductStore& operator=(ProductStore&& other) noexcept;

    // A store of these products in this order; nothing of them is lost.
    static std::shared_ptr<const ProductStore> fromModels(const std::vector<ProductModel>& products);
    // `product`, then `count` rows of `base`: row k + 1 is base's row order[from + k]
    // (from + k when order is null). The rows share base's texts, so this costs a record a
    // product, not its texts.
    static std::shared_ptr<const ProductStore> withFront(const ProductModel& product, const ProductStore& base,
                                                         const std::uint32_t* order, std::size_t from,
                                                         std::size_t count);

    std::size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    ProductRow row(std::size_t i) const { return {this, static_cast<std::uint32_t>(i)}; }
    ProductModel model(std::size_t i) const;

    // Empty for an absent text. Not for the two times, which have timeView().
    QStringView view(std::size_t i, Text text) const;
    // CreatedAt or UpdatedAt; empty when absent.
    QAnyStringView timeView(std::size_t i, Text text) const;
    bool has(std::size_t i, Text text) const { return (rows_[i].present >> text) & 1u; }
    // Shares the store's block; a null QString for an absent text.
    QString text(std::size_t i, Text text) const;
    std::optional<QString> optionalText(std::size_t i, Text text) const;

    qint64 categoryId(std::size_t i) const { return rows_[i].numbers.categoryId; }
    qint64 unitId(std::size_t i) const { return rows_[i].numbers.unitId; }
    double costPrice(std::size_t i) const { return rows_[i].numbers.costPrice; }
    double sellingPrice(std::size_t i) const { return rows_[i].numbers.sellingPrice; }
    double minStock(std::size_t i) const { return rows_[i].numbers.minStock; }
    double currentStock(std::size_t i) const { return rows_[i].numbers.currentStock; }
    const std::optional<QString>& categoryName(std::size_t i) const { return names_[rows_[i].categoryName]; }
    const std::optional<QString>& unitName(std::size_t i) const { return names_[rows_[i].unitName]; }

private:
    // What a form may put on a product beside its stored columns; rare in a store.
    struct Extra {
        StatusType status = StatusType::inStock;
        std::optional<QString> statusLabel;
        QList<ProductCharacteristicValue> characteristicValues;
    };

    std::uint32_t end(const Record& r, int text) const {
        return r.longRow ? longEnds_.find(r.block)->second[static_cast<std::size_t>(text)] : r.ends[text];
    }
    std::uint32_t textStart(const Record& r, Text text) const {
        if (r.narrowTimes && text >= CreatedAt) return text == CreatedAt ? 0 : end(r, CreatedAt);
        return text == 0 ? 0 : end(r, text - 1) + 1;
    }
    static char16_t* blockData(QTypedArrayData<char16_t>* block) {
        return QTypedArrayData<char16_t>::dataStart(block, alignof(QTypedArrayData<char16_t>::AlignmentDummy));
    }
    const char* narrowTimes(const Record& r) const {
        return reinterpret_cast<const char*>(blockData(r.block) + end(r, Note) + 1);
    }
    void release();
    static ProductStore build(const std::vector<ProductModel>& products);

    std::vector<Record> rows_;
    std::vector<std::optional<QString>> names_{std::nullopt};  // 0: none
    std::unordered_map<std::uint32_t, Extra> extras_;
    std::unordered_map<const void*, Ends> longEnds_;  // by block

    friend class ProductStoreBuilder;
};

// Fills a store row by row. Texts are handed over as UTF-8; a null pointer is absent.
class ProductStoreBuilder {
public:
    using Numbers = ProductStore::Numbers;

    explicit ProductStoreBuilder(std::size_t expectedRows = 0);
    // The index of a category or unit name for add(); the same index for the same call
    // is the caller's to keep.
    std::uint32_t addName(std::optional<QString> name);
    void add(const std::array<const char*, ProductStore::TextCount>& utf8,
             const std::array<int, ProductStore::TextCount>& bytes,
             const Numbers& numbers, std::uint32_t categoryName, std::uint32_t unitName);
    // Reorders the rows added so far: row k becomes the row that was at order[k].
    void reorder(const std::vector<std::uint32_t>& order);
    const ProductStore& store() const { return store_; }
    ProductStore take() { return std::move(store_); }

private:
    friend class ProductStore;
    using Record = ProductStore::Record;
    using Text = ProductStore::Text;
    // Room for a row's texts before they get their own block.
    char16_t* scratch(qsizetype bound);
    void commit(Record& r, qsizetype used, const ProductStore::Ends& ends, const Numbers& numbers,
                std::uint32_t categoryName, std::uint32_t unitName);

    ProductStore store_;
    std::vector<char16_t> scratch_;
    QStringDecoder decoder_{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless};
};
