#include "features/product/data/models/product_store.h"

#include <QHash>

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace {
// Blocks of 256 KiB: few enough allocations, and a text kept after its list is gone holds
// no more than that.
constexpr qsizetype kChunkChars = 128 * 1024;
}  // namespace

// ---- ProductRow ----

QString ProductRow::id() const { return store_->text(index_, ProductStore::Id); }
QString ProductRow::name() const { return store_->text(index_, ProductStore::Name); }
QString ProductRow::sku() const { return store_->text(index_, ProductStore::Sku); }
std::optional<QString> ProductRow::barcode() const { return store_->optionalText(index_, ProductStore::Barcode); }
QStringView ProductRow::nameView() const { return store_->view(index_, ProductStore::Name); }
std::optional<QStringView> ProductRow::barcodeView() const {
    if (!store_->has(index_, ProductStore::Barcode)) return std::nullopt;
    return store_->view(index_, ProductStore::Barcode);
}
double ProductRow::currentStock() const { return store_->currentStock(index_); }
const std::optional<QString>& ProductRow::categoryName() const { return store_->categoryName(index_); }
ProductModel ProductRow::toModel() const { return store_->model(index_); }

// ---- ProductStore ----

QStringView ProductStore::view(std::size_t i, Text text) const {
    const Record& r = rows_[i];
    const std::uint32_t from = textStart(r, text);
    return QStringView(chunks_[r.chunk].base + r.start + from, static_cast<qsizetype>(r.ends[text] - from));
}

QString ProductStore::text(std::size_t i, Text text) const {
    const Record& r = rows_[i];
    if (!((r.present >> text) & 1u)) return QString();
    const Chunk& chunk = chunks_[r.chunk];
    const std::uint32_t from = textStart(r, text);
    // A string that is changed later is copied out first: the block is shared.
    chunk.header->ref();
    return QString(
        QString::DataPointer(chunk.header, chunk.base + r.start + from, static_cast<qsizetype>(r.ends[text] - from)));
}

std::optional<QString> ProductStore::optionalText(std::size_t i, Text text) const {
    if (!has(i, text)) return std::nullopt;
    return this->text(i, text);
}

ProductModel ProductStore::model(std::size_t i) const {
    const Record& r = rows_[i];
    ProductModel p;
    p.id = text(i, Id);
    p.name = text(i, Name);
    p.sku = text(i, Sku);
    p.barcode = optionalText(i, Barcode);
    p.imageUrl = optionalText(i, ImageUrl);
    p.note = optionalText(i, Note);
    p.createdAt = optionalText(i, CreatedAt);
    p.updatedAt = optionalText(i, UpdatedAt);
    p.categoryId = r.categoryId;
    p.unitId = r.unitId;
    p.costPrice = r.costPrice;
    p.sellingPrice = r.sellingPrice;
    p.minStock = r.minStock;
    p.currentStock = r.currentStock;
    p.categoryName = names_[r.categoryName];
    p.unitName = names_[r.unitName];
    p.status = ProductModel::stockStatusOf(r.currentStock, r.minStock);
    if (!extras_.empty()) {
        const auto it = extras_.find(static_cast<std::uint32_t>(i));
        if (it != extras_.end()) {
            p.status = it->second.status;
            p.statusLabel = it->second.statusLabel;
            p.characteristicValues = it->second.characteristicValues;
        }
    }
    return p;
}

std::shared_ptr<const ProductStore> ProductStore::fromModels(const std::vector<ProductModel>& products) {
    Builder builder(products.size());
    QHash<QString, std::uint32_t> names;
    const auto nameIndex = [&](const std::optional<QString>& name) -> std::uint32_t {
        if (!name) return 0;
        const auto it = names.constFind(*name);
        if (it != names.constEnd()) return *it;
        return *names.insert(*name, builder.addName(name));
    };
    for (const ProductModel& p : products) {
        const std::array<const QString*, TextCount> texts{
            &p.id,
            &p.name,
            &p.sku,
            p.barcode ? &*p.barcode : nullptr,
            p.imageUrl ? &*p.imageUrl : nullptr,
            p.note ? &*p.note : nullptr,
            p.createdAt ? &*p.createdAt : nullptr,
            p.updatedAt ? &*p.updatedAt : nullptr,
        };
        qsizetype bound = TextCount;
        for (const QString* t : texts)
            if (t) bound += t->size();
        Record r;
        char16_t* const first = builder.reserveChars(bound, r.chunk);
        char16_t* out = first;
        for (int t = 0; t < TextCount; ++t) {
            if (texts[t]) {
                // Not utf16(): it would turn a null text into an empty one.
                if (!texts[t]->isEmpty())
                    std::memcpy(out, texts[t]->constData(), static_cast<std::size_t>(texts[t]->size()) * sizeof(char16_t));
                out += texts[t]->size();
                // SKU is never absent in a product: empty stands for none.
                if (t != Sku || !texts[t]->isNull()) r.present |= std::uint8_t(1u << t);
            }
            r.ends[t] = static_cast<std::uint32_t>(out - first);
            *out++ = u'\0';
        }
        builder.commit(r, first, out, Builder::Numbers{p.categoryId, p.unitId, p.costPrice, p.sellingPrice,
                                                       p.minStock, p.currentStock},
                       nameIndex(p.categoryName), nameIndex(p.unitName));
        const bool derived = p.status == ProductModel::stockStatusOf(p.currentStock, p.minStock);
        if (!derived || p.statusLabel || !p.characteristicValues.isEmpty())
            builder.store_.extras_.emplace(static_cast<std::uint32_t>(builder.store_.rows_.size() - 1),
                                           Extra{p.status, p.statusLabel, p.characteristicValues});
    }
    return std::make_shared<const ProductStore>(builder.take());
}

// ---- ProductStore::Builder ----

ProductStoreBuilder::ProductStoreBuilder(std::size_t expectedRows) { store_.rows_.reserve(expectedRows); }

std::uint32_t ProductStoreBuilder::addName(std::optional<QString> name) {
    store_.names_.push_back(std::move(name));
    return static_cast<std::uint32_t>(store_.names_.size() - 1);
}

char16_t* ProductStoreBuilder::reserveChars(qsizetype bound, std::uint32_t& chunk) {
    if (store_.chunks_.empty() || used_ + bound > store_.chunks_.back().owner.size()) {
        ProductStore::Chunk fresh;
        fresh.owner = QString(std::max(kChunkChars, bound), Qt::Uninitialized);
        fresh.header = fresh.owner.data_ptr().d_ptr();
        fresh.base = reinterpret_cast<char16_t*>(fresh.owner.data());
        if (!fresh.header) throw std::bad_alloc();
        store_.chunks_.push_back(std::move(fresh));
        used_ = 0;
    }
    chunk = static_cast<std::uint32_t>(store_.chunks_.size() - 1);
    return store_.chunks_.back().base + used_;
}

void ProductStoreBuilder::commit(Record& r, const char16_t* first, const char16_t* end, const Numbers& numbers,
                                   std::uint32_t categoryName, std::uint32_t unitName) {
    r.start = static_cast<std::uint32_t>(first - store_.chunks_[r.chunk].base);
    r.categoryId = numbers.categoryId;
    r.unitId = numbers.unitId;
    r.costPrice = numbers.costPrice;
    r.sellingPrice = numbers.sellingPrice;
    r.minStock = numbers.minStock;
    r.currentStock = numbers.currentStock;
    r.categoryName = categoryName;
    r.unitName = unitName;
    used_ += end - first;
    store_.rows_.push_back(r);
}

void ProductStoreBuilder::add(const std::array<const char*, ProductStore::TextCount>& utf8,
                              const std::array<int, ProductStore::TextCount>& bytes,
                                const Numbers& numbers, std::uint32_t categoryName, std::uint32_t unitName) {
    // A UTF-8 text never takes more UTF-16 units than it has bytes.
    qsizetype bound = ProductStore::TextCount;
    for (int t = 0; t < ProductStore::TextCount; ++t)
        if (utf8[t]) bound += bytes[t];
    Record r;
    char16_t* const first = reserveChars(bound, r.chunk);
    char16_t* out = first;
    for (int t = 0; t < ProductStore::TextCount; ++t) {
        if (utf8[t]) {
            out = reinterpret_cast<char16_t*>(
                decoder_.appendToBuffer(reinterpret_cast<QChar*>(out), QByteArrayView(utf8[t], bytes[t])));
            r.present |= std::uint8_t(1u << t);
        }
        r.ends[t] = static_cast<std::uint32_t>(out - first);
        *out++ = u'\0';
    }
    commit(r, first, out, numbers, categoryName, unitName);
}

void ProductStoreBuilder::reorder(const std::vector<std::uint32_t>& order) {
    if (!store_.extras_.empty()) throw std::logic_error("ProductStoreBuilder::reorder: rows with extras");
    if (order.size() != store_.rows_.size()) throw std::logic_error("ProductStoreBuilder::reorder: not every row");
    // In place, following the cycles of the order: a second array of records would double
    // what the list costs while it is built.
    std::vector<bool> placed(order.size(), false);
    auto& rows = store_.rows_;
    for (std::size_t start = 0; start < order.size(); ++start) {
        if (placed[start]) continue;
        const Record held = rows[start];
        std::size_t at = start;
        while (order[at] != start) {
            const std::size_t from = order[at];
            rows[at] = rows[from];
            placed[at] = true;
            at = from;
        }
        rows[at] = held;
        placed[at] = true;
    }
}
