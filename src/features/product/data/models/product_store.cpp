/*
 * Packs products into small records whose texts lie end to end in shared chunks: ASCII texts at
 * one byte a character, others as UTF-16. The builder asks a chunk for the most a row can need,
 * writes there and then claims what it used; readers cut each text out again by its stored end and
 * give a view, a string or a whole product. Records refer to category and unit names by index, 0
 * meaning none. They hold raw pointers into the chunks, so a store that takes over records must
 * also hold their chunks.
 */
#include "features/product/data/models/product_store.h"

#include <QHash>

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace {

// 2 MiB. It is also the size from which allocateLarge() maps memory and freeLarge() unmaps it, so
// both must test against the same value.
constexpr std::size_t kHugePage = std::size_t(2) << 20;

// Indexes 0 to 7 fit the byte; a ninth text would shift its bit out and give 0.
std::uint8_t bit(int text) { return std::uint8_t(1u << text); }

// A list of 100,000 products is filled once and at once: taken in 4 KiB pages, its memory
// costs a fault a page, several times what reading the rows costs; huge pages spare that.
// Only advice: without it the pages are small.
void adviseHugePages([[maybe_unused]] void* memory, [[maybe_unused]] std::size_t bytes) {
#ifdef Q_OS_LINUX
    // Rounds the start up and the end down, so the advice covers whole huge pages inside the block
    // and never its neighbours: 6 MiB starting at 3 MiB gives 4 to 8 MiB.
    const auto from = (reinterpret_cast<std::uintptr_t>(memory) + kHugePage - 1) & ~(kHugePage - 1);
    const auto to = (reinterpret_cast<std::uintptr_t>(memory) + bytes) & ~(kHugePage - 1);
    // A small block can round to an end before its start, where the unsigned difference would wrap
    // to a huge length.
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#endif
}

void* allocateLarge(std::size_t bytes) {
#ifdef Q_OS_LINUX
    // A fresh mapping takes up no memory until it is written to, so a generous first chunk costs
    // little.
    if (bytes >= kHugePage) {
        void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) throw std::bad_alloc();
        adviseHugePages(memory, bytes);
        return memory;
    }
#endif
    return ::operator new(bytes);
}

// `bytes` must be the size the block was allocated with, as it alone decides between munmap and
// operator delete.
void freeLarge(void* memory, [[maybe_unused]] std::size_t bytes) noexcept {
#ifdef Q_OS_LINUX
    if (bytes >= kHugePage) {
        munmap(memory, bytes);
        return;
    }
#endif
    ::operator delete(memory);
}

bool isAscii(const char* text, int bytes) {
    // The cast matters where char is signed: byte 0xC3 would be -61 there, below 0x80, and pass as
    // ASCII.
    return std::all_of(text, text + bytes, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool isAscii(const QString& text) {
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

}  // namespace

// Texts of many rows, packed end to end; a chunk is given back only with them all.
class ProductStore::Chunks {
public:
    // Allocates nothing yet; the minimum keeps a builder that expects 0 rows from starting with
    // tiny chunks.
    explicit Chunks(std::size_t firstSize) : next_(std::max<std::size_t>(firstSize, 1024)) {}
    Chunks(const Chunks&) = delete;
    Chunks& operator=(const Chunks&) = delete;
    ~Chunks() {
        for (const Chunk& c : list_) freeLarge(c.data, c.size);
    }

    // At least `bytes` free bytes; take() says how many of them were used.
    char* room(std::size_t bytes) {
        // A row has one start pointer for each kind of text, so its run must fit in one chunk;
        // what is left of the old chunk stays unused.
        if (list_.empty() || list_.back().size - used_ < bytes) {
            const std::size_t size = std::max(next_, bytes);
            // Reserved before allocating, so that push_back cannot throw and leak the new block.
            list_.reserve(list_.size() + 1);
            list_.push_back({static_cast<char*>(allocateLarge(size)), size});
            used_ = 0;
            // Sizes double up to 64 MiB: after a 40 MiB chunk the next is 64. A larger request
            // still gets its full size from the max above.
            next_ = std::min<std::size_t>(size * 2, std::size_t(64) << 20);
        }
        return list_.back().data + used_;
    }
    // Until this is called, room() hands out the same place again as long as the request fits.
    void take(std::size_t bytes) { used_ += bytes; }

private:
    struct Chunk {
        char* data;
        std::size_t size;
    };
    std::vector<Chunk> list_;
    // Counts within the last chunk only; earlier ones are not written to again.
    std::size_t used_ = 0;
    std::size_t next_;
};

// ---- ProductRow ----

QString ProductRow::id() const { return store_->text(index_, ProductStore::Id); }
QString ProductRow::name() const { return store_->text(index_, ProductStore::Name); }
QString ProductRow::sku() const { return store_->text(index_, ProductStore::Sku); }
std::optional<QString> ProductRow::barcode() const { return store_->optionalText(index_, ProductStore::Barcode); }
QAnyStringView ProductRow::idView() const { return store_->view(index_, ProductStore::Id); }
QAnyStringView ProductRow::nameView() const { return store_->view(index_, ProductStore::Name); }
std::optional<QAnyStringView> ProductRow::barcodeView() const {
    // An optional keeps an absent barcode apart from an empty one, which a bare view would not.
    if (!store_->has(index_, ProductStore::Barcode)) return std::nullopt;
    return store_->view(index_, ProductStore::Barcode);
}
double ProductRow::currentStock() const { return store_->currentStock(index_); }
const std::optional<QString>& ProductRow::categoryName() const { return store_->categoryName(index_); }
ProductModel ProductRow::toModel() const { return store_->model(index_); }

// ---- ProductStore ----

QAnyStringView ProductStore::view(std::size_t i, Text text) const {
    const Record& r = rows_[i];
    const std::uint32_t from = textStart(r, text);
    const auto length = static_cast<qsizetype>(end(r, text) - from);
    // Each text has its own width bit, so one row can have a UTF-16 name and a Latin-1 SKU; the
    // offset counts in units of the run the text lies in.
    if ((r.wideTexts >> text) & 1u) return QStringView(r.wide + from, length);
    // A row that wrote no narrow characters never had its narrow pointer set, so an empty text
    // must not be built from it.
    if (length == 0) return QLatin1StringView("");
    return QLatin1StringView(r.narrow + from, length);
}

QString ProductStore::text(std::size_t i, Text text) const {
    const Record& r = rows_[i];
    // Absent gives a null string and empty a non-null one; build() relies on this to tell a
    // missing SKU when the model is packed again.
    if (!((r.present >> text) & 1u)) return QString();
    const std::uint32_t from = textStart(r, text);
    const auto length = static_cast<qsizetype>(end(r, text) - from);
    if ((r.wideTexts >> text) & 1u) return QString(reinterpret_cast<const QChar*>(r.wide + from), length);
    return length == 0 ? QStringLiteral("") : QString::fromLatin1(r.narrow + from, length);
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
    // Recomputed from the stock figures, as the record has no status; a row with an extra gets its
    // stored one below.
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

// Packs the product as a store of one row, then puts its record ahead of copies of `count` base
// records. Only records are copied; the base texts stay where they are. With an order, entry k is
// base row order[from + k], otherwise row from + k.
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
        // Entry 0 stands for no name, so the search starts after it. With base names {none,
        // "Drinks", "pcs"}, a product in "Snacks" sold by "pcs" gets indexes 3, newly added, and
        // 2.
        const auto found = std::find(names.begin() + 1, names.end(), front.names_[i]);
        if (found != names.end()) return static_cast<std::uint32_t>(found - names.begin());
        store->names_.push_back(front.names_[i]);
        return static_cast<std::uint32_t>(names.size() - 1);
    };
    // The record's name indexes point into the one-row store's table and must be translated to
    // this one.
    Record first = front.rows_.front();
    first.categoryName = nameIndex(first.categoryName);
    first.unitName = nameIndex(first.unitName);
    store->rows_.push_back(first);
    store->longEnds_ = std::move(front.longEnds_);
    // Shares ownership of every base chunk, even for a window of a few rows, because the copied
    // records point into them.
    store->chunks_ = base.chunks_;
    store->chunks_.insert(store->chunks_.end(), front.chunks_.begin(), front.chunks_.end());
    if (const auto it = front.extras_.find(0); it != front.extras_.end()) store->extras_.emplace(0, it->second);
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t at = order ? order[from + k] : from + k;
        const Record& r = base.rows_[at];
        store->rows_.push_back(r);
        // Long ends are keyed by the record rather than its position, so the copy finds them under
        // the same key.
        if (r.longRow) store->longEnds_.emplace(rowKey(r), base.longEnds_.find(rowKey(r))->second);
        if (!base.extras_.empty()) {
            const auto it = base.extras_.find(static_cast<std::uint32_t>(at));
            // Extras are keyed by position and must be renumbered: base row 7 taken as k = 2
            // becomes row 3, as the new product holds row 0.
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
    // Gives each distinct name one table entry, so products of the same category share an index.
    const auto nameIndex = [&](const std::optional<QString>& name) -> std::uint32_t {
        if (!name) return 0;
        const auto it = names.constFind(*name);
        if (it != names.constEnd()) return *it;
        return *names.insert(*name, builder.addName(name));
    };
    for (const ProductModel& p : products) {
        // SKU is never absent in a product: empty stands for none.
        const std::array<const QString*, TextCount> texts{
            &p.name,
            p.sku.isNull() ? nullptr : &p.sku,
            p.barcode ? &*p.barcode : nullptr,
            &p.id,
            p.imageUrl ? &*p.imageUrl : nullptr,
            p.note ? &*p.note : nullptr,
            p.createdAt ? &*p.createdAt : nullptr,
            p.updatedAt ? &*p.updatedAt : nullptr,
        };
        // Enough for all the texts whichever run they go to, plus one unit for each possible text.
        // A row with only the name "Tee" and a 36-character id asks for 8 + 3 + 36 = 47 and takes
        // 39 narrow bytes.
        qsizetype bound = TextCount;
        for (const QString* t : texts)
            if (t) bound += t->size();
        builder.addRow(
            bound,
            [&](int t, char16_t*& wide, char*& narrow) {
                const QString* text = texts[static_cast<std::size_t>(t)];
                if (!text) return Builder::Absent;
                // An empty text counts as ASCII: it is marked present and moves no cursor.
                if (isAscii(*text)) {
                    for (QChar c : *text) *narrow++ = static_cast<char>(c.unicode());
                    return Builder::Narrow;
                }
                std::memcpy(wide, text->utf16(), static_cast<std::size_t>(text->size()) * sizeof(char16_t));
                wide += text->size();
                return Builder::Wide;
            },
            Builder::Numbers{p.categoryId, p.unitId, p.costPrice, p.sellingPrice, p.minStock, p.currentStock},
            nameIndex(p.categoryName), nameIndex(p.unitName));
        // Only what the record cannot reproduce goes into an extra, under the index of the row
        // just added. With stock 3 and minimum 5, lowStock needs none, but inStock set by hand
        // does.
        const bool derived = p.status == ProductModel::stockStatusOf(p.currentStock, p.minStock);
        if (!derived || p.statusLabel || !p.characteristicValues.isEmpty())
            builder.store_.extras_.emplace(static_cast<std::uint32_t>(builder.store_.rows_.size() - 1),
                                           Extra{p.status, p.statusLabel, p.characteristicValues});
    }
    return builder.take();
}

// ---- ProductStore::Builder ----

// A chunk's first size: about what a row of a typical shop's ASCII texts takes, and a name
// outside ASCII. What lies past the rows is never touched, so costs no memory.
ProductStoreBuilder::ProductStoreBuilder(std::size_t expectedRows)
    : narrow_(std::make_shared<ProductStore::Chunks>(expectedRows * 192)),
      wide_(std::make_shared<ProductStore::Chunks>(expectedRows * 64)) {
    store_.rows_.reserve(expectedRows);
    // Has to come before the first row is written, since a page's size is settled when it is first
    // touched.
    adviseHugePages(store_.rows_.data(), store_.rows_.capacity() * sizeof(Record));
    // The store shares both chunk sets, so the texts outlive the builder, which keeps its own
    // pointers for writing.
    store_.chunks_.push_back(narrow_);
    store_.chunks_.push_back(wide_);
}

ProductStoreBuilder::~ProductStoreBuilder() = default;

// Does not look for duplicates; the caller keeps track of the names it has added and the indexes
// returned.
std::uint32_t ProductStoreBuilder::addName(std::optional<QString> name) {
    store_.names_.push_back(std::move(name));
    return static_cast<std::uint32_t>(store_.names_.size() - 1);
}

// Packs one row. For each text, `copy` writes at one of the two cursors, moves it past the text
// and answers which kind it was; the cursors then give the ends. All writes to either run must
// stay within `bound` units.
template <typename Copy>
void ProductStoreBuilder::addRow(qsizetype bound, Copy copy, const Numbers& numbers, std::uint32_t categoryName,
                                 std::uint32_t unitName) {
    char16_t* const wideStart =
        reinterpret_cast<char16_t*>(wide_->room(static_cast<std::size_t>(bound) * sizeof(char16_t)));
    char* const narrowStart = narrow_->room(static_cast<std::size_t>(bound));
    char16_t* wide = wideStart;
    char* narrow = narrowStart;
    Record r;
    ProductStore::Ends ends{};
    for (int t = 0; t < ProductStore::TextCount; ++t) {
        const Kind kind = copy(t, wide, narrow);
        if (kind != Absent) r.present |= bit(t);
        if (kind == Wide) {
            r.wideTexts |= bit(t);
            ends[static_cast<std::size_t>(t)] = static_cast<std::uint32_t>(wide - wideStart);
        } else {
            // An absent text repeats the narrow end. With a 3-character wide name, an 8-character
            // SKU, no barcode and a 36-character id, the first four ends are 3, 8, 8 and 44.
            ends[static_cast<std::size_t>(t)] = static_cast<std::uint32_t>(narrow - narrowStart);
        }
    }
    // Claims only the part written, so the next row starts right behind it and the rest of the
    // bound is reused.
    if (narrow != narrowStart) {
        r.narrow = narrowStart;
        narrow_->take(static_cast<std::size_t>(narrow - narrowStart));
    }
    if (wide != wideStart) {
        r.wide = wideStart;
        // Taken in whole char16_t units, which keeps the next row's wide start aligned.
        wide_->take(static_cast<std::size_t>(wide - wideStart) * sizeof(char16_t));
    }
    // Ends normally fit 16 bits. One end past 65,535, say from a note of 70,000 characters, moves
    // all the row's ends to the 32-bit side map.
    r.longRow = std::any_of(ends.begin(), ends.end(), [](std::uint32_t e) { return e > 0xFFFF; });
    if (!r.longRow)
        for (std::size_t t = 0; t < ends.size(); ++t) r.ends[t] = static_cast<std::uint16_t>(ends[t]);
    r.numbers = numbers;
    r.categoryName = categoryName;
    r.unitName = unitName;
    // The key is computed from the record, so this waits until its text pointers are set.
    if (r.longRow) store_.longEnds_.emplace(ProductStore::rowKey(r), ends);
    store_.rows_.push_back(r);
}

void ProductStoreBuilder::add(const std::array<const char*, ProductStore::TextCount>& utf8,
                              const std::array<int, ProductStore::TextCount>& bytes, const Numbers& numbers,
                              std::uint32_t categoryName, std::uint32_t unitName) {
    // A UTF-8 text never takes more UTF-16 units than it has bytes.
    qsizetype bound = ProductStore::TextCount;
    // A null pointer means an absent text, and its byte count is ignored.
    for (int t = 0; t < ProductStore::TextCount; ++t)
        if (utf8[t]) bound += bytes[t];
    addRow(
        bound,
        [&](int t, char16_t*& wide, char*& narrow) {
            const char* text = utf8[static_cast<std::size_t>(t)];
            const int size = bytes[static_cast<std::size_t>(t)];
            if (!text) return Absent;
            // ASCII bytes are the same in UTF-8 and Latin-1, so they are copied without decoding.
            if (isAscii(text, size)) {
                std::memcpy(narrow, text, static_cast<std::size_t>(size));
                narrow += size;
                return Narrow;
            }
            // Decodes straight into the chunk; the returned pointer is the end of the text and
            // becomes the new cursor.
            wide = reinterpret_cast<char16_t*>(
                decoder_.appendToBuffer(reinterpret_cast<QChar*>(wide), QByteArrayView(text, size)));
            return Wide;
        },
        numbers, categoryName, unitName);
}

// Rearranges the rows so that row i becomes the former row order[i]. The order must name every row
// exactly once, as a cycle ends only on coming back to its start. Texts and long ends stay put.
void ProductStoreBuilder::reorder(const std::vector<std::uint32_t>& order) {
    // Extras are keyed by row position and would end up with other products.
    if (!store_.extras_.empty()) throw std::logic_error("ProductStoreBuilder::reorder: rows with extras");
    if (order.size() != store_.rows_.size()) throw std::logic_error("ProductStoreBuilder::reorder: not every row");
    // In place, following the cycles of the order: a second array of records would double
    // what the list costs while it is built.
    std::vector<bool> placed(order.size(), false);
    auto& rows = store_.rows_;
    for (std::size_t start = 0; start < order.size(); ++start) {
        if (placed[start]) continue;
        // The first record of a cycle is overwritten at once, so it is held for the last place.
        // Rows A, B, C with order {2, 0, 1}: C goes to 0, B to 2, then the held A to 1, giving C,
        // A, B.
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
