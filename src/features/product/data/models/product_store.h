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

// One product of a store, read in place. The store must outlive the row.
class ProductRow {
public:
    ProductRow() = default;
    ProductRow(const ProductStore* store, std::uint32_t index) : store_(store), index_(index) {}

    QString id() const;
    QString name() const;
    QString sku() const;
    std::optional<QString> barcode() const;
    QAnyStringView idView() const;
    QAnyStringView nameView() const;
    std::optional<QAnyStringView> barcodeView() const;
    double currentStock() const;
    const std::optional<QString>& categoryName() const;
    ProductModel toModel() const;

    std::uint32_t index() const { return index_; }

private:
    const ProductStore* store_ = nullptr;
    std::uint32_t index_ = 0;
};

// A catalogue held compactly: a fixed record per product with its numbers, and its texts
// where they cost least. Plain ASCII texts (ids, codes, times, most names) lie one byte a
// character, any other text as UTF-16, each kind end to end in a few large chunks of the
// store that stores made from it share. Category and unit names are held once each. Built
// once, then only read.
//
// A text is read in place as a view, or copied out as a QString: a QString sharing a chunk
// would keep the whole chunk alive, and one that grows would copy it.
class ProductStore {
public:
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
        // The texts outside ASCII, as UTF-16, in one of the store's chunks.
        const char16_t* wide = nullptr;
        // The ASCII texts, one byte a character, in one of the store's chunks.
        const char* narrow = nullptr;
        // Where each text ends in its part (the wide or the narrow ones). A row whose texts
        // pass 65,535 characters keeps its ends in longEnds_ instead.
        std::array<std::uint16_t, TextCount> ends{};
        std::uint32_t categoryName = 0;
        std::uint32_t unitName = 0;
        std::uint8_t present = 0;    // one bit per text
        std::uint8_t wideTexts = 0;  // one bit per text kept as UTF-16
        bool longRow = false;
    };
    class Chunks;

public:
    // Where each text of a row ends, as the builder lays them out.
    using Ends = std::array<std::uint32_t, TextCount>;
    using Builder = ProductStoreBuilder;

    ProductStore() = default;
    ProductStore(const ProductStore&) = delete;
    ProductStore& operator=(const ProductStore&) = delete;
    ProductStore(ProductStore&& other) noexcept = default;
    ProductStore& operator=(ProductStore&& other) noexcept = default;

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

    // Empty for an absent text.
    QAnyStringView view(std::size_t i, Text text) const;
    bool has(std::size_t i, Text text) const { return (rows_[i].present >> text) & 1u; }
    // A null QString for an absent text.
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

    // A long row's ends are found by what is its own alone: its wide texts, or else its bytes.
    static const void* rowKey(const Record& r) { return r.wide ? static_cast<const void*>(r.wide) : r.narrow; }
    std::uint32_t end(const Record& r, int text) const {
        return r.longRow ? longEnds_.find(rowKey(r))->second[static_cast<std::size_t>(text)] : r.ends[text];
    }
    // The texts of each part lie end to end: a text starts where the one before it in its
    // part ends.
    std::uint32_t textStart(const Record& r, int text) const {
        const unsigned part = (r.wideTexts >> text) & 1u;
        for (int k = text - 1; k >= 0; --k)
            if (((r.wideTexts >> k) & 1u) == part) return end(r, k);
        return 0;
    }
    static ProductStore build(const std::vector<ProductModel>& products);

    std::vector<Record> rows_;
    // Every chunk a row's texts may lie in, this store's own and those it shares.
    std::vector<std::shared_ptr<const Chunks>> chunks_;
    std::vector<std::optional<QString>> names_{std::nullopt};  // 0: none
    std::unordered_map<std::uint32_t, Extra> extras_;
    std::unordered_map<const void*, Ends> longEnds_;  // by rowKey

    friend class ProductStoreBuilder;
};

// Fills a store row by row. Texts are handed over as UTF-8; a null pointer is absent.
class ProductStoreBuilder {
public:
    using Numbers = ProductStore::Numbers;

    explicit ProductStoreBuilder(std::size_t expectedRows = 0);
    ~ProductStoreBuilder();
    // The index of a category or unit name for add(); the same index for the same call
    // is the caller's to keep.
    std::uint32_t addName(std::optional<QString> name);
    void add(const std::array<const char*, ProductStore::TextCount>& utf8,
             const std::array<int, ProductStore::TextCount>& bytes, const Numbers& numbers, std::uint32_t categoryName,
             std::uint32_t unitName);
    // Reorders the rows added so far: row k becomes the row that was at order[k].
    void reorder(const std::vector<std::uint32_t>& order);
    const ProductStore& store() const { return store_; }
    ProductStore take() { return std::move(store_); }

private:
    friend class ProductStore;
    using Record = ProductStore::Record;
    using Text = ProductStore::Text;
    enum Kind { Absent, Narrow, Wide };
    // Lays out a row from texts that copy(t, wide, narrow) writes: it appends text t to one
    // of the two and answers which, or writes nothing for an absent one.
    template <typename Copy>
    void addRow(qsizetype bound, Copy copy, const Numbers& numbers, std::uint32_t categoryName, std::uint32_t unitName);

    ProductStore store_;
    std::shared_ptr<ProductStore::Chunks> narrow_;
    std::shared_ptr<ProductStore::Chunks> wide_;
    QStringDecoder decoder_{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless};
};
