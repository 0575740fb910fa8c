#include "features/product/data/models/product_store.h"

#include <QHash>

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

namespace {

// Lays the two times out after the other texts, one byte a character, without nulls.
// copy(text, to) writes one and answers its length, or -1 when the product has none.
template <typename Copy>
void packTimes(std::uint8_t& present, ProductStore::Ends& ends, char16_t*& out, Copy copy) {
    char* const times = reinterpret_cast<char*>(out);
    qsizetype at = 0;
    for (int k = ProductStore::CreatedAt; k <= ProductStore::UpdatedAt; ++k) {
        const qsizetype length = copy(k, times + at);
        if (length >= 0) {
            at += length;
            present |= std::uint8_t(1u << k);
        }
        ends[static_cast<std::size_t>(k)] = static_cast<std::uint32_t>(at);
    }
    out += (at + 1) / 2;
}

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

ProductStore::~ProductStore() { release(); }

ProductStore::ProductStore(ProductStore&& other) noexcept
    : rows_(std::exchange(other.rows_, {})),
      names_(std::move(other.names_)),
      extras_(std::move(other.extras_)),
      longEnds_(std::move(other.longEnds_)) {}

ProductStore& ProductStore::operator=(ProductStore&& other) noexcept {
    if (this != &other) {
        release();
        rows_ = std::exchange(other.rows_, {});
        names_ = std::move(other.names_);
        extras_ = std::move(other.extras_);
        longEnds_ = std::move(other.longEnds_);
    }
    return *this;
}

void ProductStore::release() {
    for (Record& r : rows_)
        if (r.block && !r.block->deref()) QTypedArrayData<char16_t>::deallocate(r.block);
    rows_.clear();
}

QStringView ProductStore::view(std::size_t i, Text text) const {
    Q_ASSERT(text < CreatedAt);
    const Record& r = rows_[i];
    const std::uint32_t from = textStart(r, text);
    return QStringView(blockData(r.block) + from, static_cast<qsizetype>(end(r, text) - from));
}

QAnyStringView ProductStore::timeView(std::size_t i, Text text) const {
    Q_ASSERT(text == CreatedAt || text == UpdatedAt);
    const Record& r = rows_[i];
    const std::uint32_t from = textStart(r, text);
    if (r.narrowTimes) return QLatin1StringView(narrowTimes(r) + from, static_cast<qsizetype>(end(r, text) - from));
    return QStringView(blockData(r.block) + from, static_cast<qsizetype>(end(r, text) - from));
}

QString ProductStore::text(std::size_t i, Text text) const {
    const Record& r = rows_[i];
    if (!((r.present >> text) & 1u)) return QString();
    const std::uint32_t from = textStart(r, text);
    if (r.narrowTimes && text >= CreatedAt)
        return QString::fromLatin1(narrowTimes(r) + from, static_cast<qsizetype>(end(r, text) - from));
    // A string that is changed later is copied out first: the block is shared.
    r.block->ref();
    const auto length = static_cast<qsizetype>(end(r, text) - from);
    return QString(QString::DataPointer(r.block, blockData(r.block) + from, length));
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
    p.categoryId = r.numbers.categoryId;
    p.unitId = r.numbers.unitId;
    p.costPrice = r.numbers.costPrice;
    p.sellingPrice = r.numbers.sellingPrice;
    p.minStock = r.numbers.minStock;
    p.currentStock = r.numbers.currentStock;
    p.categoryName = names_[r.categoryName];
    p.unitName = names_[r.unitName];
    p.status = ProductModel::stockStatusOf(r.numbers.currentStock, r.numbers.minStock);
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

std::shared_ptr<const ProductStore> ProductStore::withFront(const ProductModel& product, const ProductStore& base,
                                                            const std::uint32_t* order, std::size_t from,
                                                            std::size_t count) {
    ProductStore front = build({product});
    auto store = std::make_shared<ProductStore>();
    store->rows_.reserve(count + 1);
    store->names_ = base.names_;
    const auto nameIndex = [&](std::uint32_t i) -> std::uint32_t {
        if (i == 0) return 0;
        const auto& names = store->names_;
        const auto found = std::find(names.begin() + 1, names.end(), front.names_[i]);
        if (found != names.end()) return static_cast<std::uint32_t>(found - names.begin());
        store->names_.push_back(front.names_[i]);
        return static_cast<std::uint32_t>(names.size() - 1);
    };
    Record first = front.rows_.front();
    first.categoryName = nameIndex(first.categoryName);
    first.unitName = nameIndex(first.unitName);
    // The block moves over with its one reference.
    store->rows_.push_back(first);
    front.rows_.front().block = nullptr;
    store->longEnds_ = std::move(front.longEnds_);
    if (const auto it = front.extras_.find(0); it != front.extras_.end()) store->extras_.emplace(0, it->second);
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t at = order ? order[from + k] : from + k;
        const Record& r = base.rows_[at];
        r.block->ref();
        store->rows_.push_back(r);
        if (r.longRow) store->longEnds_.emplace(r.block, base.longEnds_.find(r.block)->second);
        if (!base.extras_.empty()) {
            const auto it = base.extras_.find(static_cast<std::uint32_t>(at));
            if (it != base.extras_.end()) store->extras_.emplace(static_cast<std::uint32_t>(k + 1), it->second);
        }
    }
    return store;
}

std::shared_ptr<const ProductStore> ProductStore::fromModels(const std::vector<ProductModel>& products) {
    return std::make_shared<const ProductStore>(build(products));
}

ProductStore ProductStore::build(const std::vector<ProductModel>& products) {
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
            &p.name,
            &p.sku,
            p.barcode ? &*p.barcode : nullptr,
            &p.id,
            p.imageUrl ? &*p.imageUrl : nullptr,
            p.note ? &*p.note : nullptr,
            p.createdAt ? &*p.createdAt : nullptr,
            p.updatedAt ? &*p.updatedAt : nullptr,
        };
        qsizetype bound = TextCount;
        for (const QString* t : texts)
            if (t) bound += t->size();
        Record r;
        Ends ends{};
        char16_t* const first = builder.scratch(bound);
        char16_t* out = first;
        const auto ascii = [](const QString* t) {
            return !t || std::all_of(t->cbegin(), t->cend(), [](QChar c) { return c.unicode() < 0x80; });
        };
        r.narrowTimes = ascii(texts[CreatedAt]) && ascii(texts[UpdatedAt]);
        for (int t = 0; t < TextCount; ++t) {
            if (r.narrowTimes && t >= CreatedAt) {
                packTimes(r.present, ends, out, [&](int k, char* to) -> qsizetype {
                    if (!texts[k]) return -1;
                    for (QChar c : *texts[k]) *to++ = static_cast<char>(c.unicode());
                    return texts[k]->size();
                });
                break;
            }
            if (texts[t]) {
                // Not utf16(): it would turn a null text into an empty one.
                if (!texts[t]->isEmpty())
                    std::memcpy(out, texts[t]->constData(),
                                static_cast<std::size_t>(texts[t]->size()) * sizeof(char16_t));
                out += texts[t]->size();
                // SKU is never absent in a product: empty stands for none.
                if (t != Sku || !texts[t]->isNull()) r.present |= std::uint8_t(1u << t);
            }
            ends[t] = static_cast<std::uint32_t>(out - first);
            *out++ = u'\0';
        }
        builder.commit(r, out - first, ends, Builder::Numbers{p.categoryId, p.unitId, p.costPrice, p.sellingPrice,
                                                       p.minStock, p.currentStock},
                       nameIndex(p.categoryName), nameIndex(p.unitName));
        const bool derived = p.status == ProductModel::stockStatusOf(p.currentStock, p.minStock);
        if (!derived || p.statusLabel || !p.characteristicValues.isEmpty())
            builder.store_.extras_.emplace(static_cast<std::uint32_t>(builder.store_.rows_.size() - 1),
                                           Extra{p.status, p.statusLabel, p.characteristicValues});
    }
    return builder.take();
}

// ---- ProductStore::Builder ----

ProductStoreBuilder::ProductStoreBuilder(std::size_t expectedRows) { store_.rows_.reserve(expectedRows); }

std::uint32_t ProductStoreBuilder::addName(std::optional<QString> name) {
    store_.names_.push_back(std::move(name));
    return static_cast<std::uint32_t>(store_.names_.size() - 1);
}

char16_t* ProductStoreBuilder::scratch(qsizetype bound) {
    if (scratch_.size() < static_cast<std::size_t>(bound)) scratch_.resize(static_cast<std::size_t>(bound));
    return scratch_.data();
}

void ProductStoreBuilder::commit(Record& r, qsizetype used, const ProductStore::Ends& ends, const Numbers& numbers,
                                 std::uint32_t categoryName, std::uint32_t unitName) {
    auto [block, data] = QTypedArrayData<char16_t>::allocate(used);
    if (!block) throw std::bad_alloc();
    std::memcpy(data, scratch_.data(), static_cast<std::size_t>(used) * sizeof(char16_t));
    r.block = block;
    r.longRow = std::any_of(ends.begin(), ends.end(), [](std::uint32_t e) { return e > 0xFFFF; });
    if (r.longRow) {
        store_.longEnds_.emplace(block, ends);
    } else {
        for (std::size_t t = 0; t < ends.size(); ++t) r.ends[t] = static_cast<std::uint16_t>(ends[t]);
    }
    r.numbers = numbers;
    r.categoryName = categoryName;
    r.unitName = unitName;
    try {
        store_.rows_.push_back(r);
    } catch (...) {
        QTypedArrayData<char16_t>::deallocate(block);
        throw;
    }
}

void ProductStoreBuilder::add(const std::array<const char*, ProductStore::TextCount>& utf8,
                              const std::array<int, ProductStore::TextCount>& bytes,
                              const Numbers& numbers, std::uint32_t categoryName, std::uint32_t unitName) {
    // A UTF-8 text never takes more UTF-16 units than it has bytes.
    qsizetype bound = ProductStore::TextCount;
    for (int t = 0; t < ProductStore::TextCount; ++t)
        if (utf8[t]) bound += bytes[t];
    Record r;
    ProductStore::Ends ends{};
    char16_t* const first = scratch(bound);
    char16_t* out = first;
    const auto ascii = [&](int t) {
        return !utf8[t] ||
               std::all_of(utf8[t], utf8[t] + bytes[t], [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    };
    r.narrowTimes = ascii(ProductStore::CreatedAt) && ascii(ProductStore::UpdatedAt);
    for (int t = 0; t < ProductStore::TextCount; ++t) {
        if (r.narrowTimes && t >= ProductStore::CreatedAt) {
            packTimes(r.present, ends, out, [&](int k, char* to) -> qsizetype {
                if (!utf8[k]) return -1;
                std::memcpy(to, utf8[k], static_cast<std::size_t>(bytes[k]));
                return bytes[k];
            });
            break;
        }
        if (utf8[t]) {
            out = reinterpret_cast<char16_t*>(
                decoder_.appendToBuffer(reinterpret_cast<QChar*>(out), QByteArrayView(utf8[t], bytes[t])));
            r.present |= std::uint8_t(1u << t);
        }
        ends[t] = static_cast<std::uint32_t>(out - first);
        *out++ = u'\0';
    }
    commit(r, out - first, ends, numbers, categoryName, unitName);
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
