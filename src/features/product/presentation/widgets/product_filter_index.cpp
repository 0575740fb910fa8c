#include "features/product/presentation/widgets/product_filter_index.h"

#include "core/utils/search_fold.h"

#include <algorithm>
#include <numeric>
#include <string_view>
#include <type_traits>

namespace {

constexpr char kFieldBreak = '\x01';
constexpr char kProductBreak = '\0';

// Empty when the product has no time, which sorts first as NULL does.
QAnyStringView createdAtOf(const ProductStore& products, std::uint32_t i) {
    return products.view(i, ProductStore::CreatedAt);
}

// A to Z lower-cased, all else as it is: enough for an ASCII text, and needs no locale.
constexpr char16_t lowerAscii(char16_t u) { return u >= u'A' && u <= u'Z' ? char16_t(u - u'A' + u'a') : u; }

bool isAscii(QStringView text) {
    for (QChar c : text)
        if (c.unicode() >= 0x80) return false;
    return true;
}

char16_t unitOf(QChar c) { return c.unicode(); }
char16_t unitOf(char c) { return static_cast<unsigned char>(c); }

// An ASCII text (UTF-16 or one byte a character), lower-cased.
template <typename Ascii>
QString lowerAsciiText(const Ascii& text) {
    QString lower(text.size(), Qt::Uninitialized);
    QChar* out = lower.data();
    for (const auto c : text) *out++ = QChar(lowerAscii(unitOf(c)));
    return lower;
}

template <typename Ascii>
void appendLowerAscii(std::string& out, const Ascii& text) {
    for (const auto c : text) out += static_cast<char>(lowerAscii(unitOf(c)));
}

// Appends the UTF-8 form of text as searches compare it (SearchFold), which for ASCII is the
// text lower-cased.
void appendLower(std::string& out, QLatin1StringView text) {
    // A store keeps only ASCII texts one byte a character.
    appendLowerAscii(out, text);
}

void appendLower(std::string& out, QStringView text) {
    if (isAscii(text)) {
        appendLowerAscii(out, text);
        return;
    }
    out += SearchFold::fold(text.toString()).toStdString();
}

void appendLower(std::string& out, QAnyStringView text) {
    text.visit([&](auto view) {
        if constexpr (std::is_same_v<decltype(view), QUtf8StringView>)
            out += SearchFold::fold(QString::fromUtf8(view)).toStdString();
        else
            appendLower(out, view);
    });
}

}  // namespace

QString ProductFilterIndex::lowerText(const QString& text) {
    return isAscii(text) ? lowerAsciiText(text) : text.toLower();
}

ProductFilterIndex::ProductFilterIndex(std::shared_ptr<const ProductList::Storage> storage)
    : storage_(std::move(storage)) {}

void ProductFilterIndex::ensureSearchTexts() {
    if (searchTextReady_) return;
    const auto& products = *storage_;
    offsets_.reserve(products.size() + 1);
    searchText_.reserve(products.size() * 48);
    for (std::size_t i = 0; i < products.size(); ++i) {
        offsets_.push_back(searchText_.size());
        appendLower(searchText_, products.view(i, ProductStore::Name));
        searchText_ += kFieldBreak;
        appendLower(searchText_, products.view(i, ProductStore::Sku));
        if (products.has(i, ProductStore::Barcode)) {
            searchText_ += kFieldBreak;
            appendLower(searchText_, products.view(i, ProductStore::Barcode));
        }
        searchText_ += kProductBreak;
    }
    offsets_.push_back(searchText_.size());
    searchTextReady_ = true;
}

std::vector<std::uint8_t> ProductFilterIndex::matches(const QString& needle) {
    const auto& products = *storage_;
    std::vector<std::uint8_t> hit(products.size(), 0);
    const std::string pattern = needle.toStdString();
    const bool crossesBreaks =
        pattern.find(kFieldBreak) != std::string::npos || pattern.find(kProductBreak) != std::string::npos;
    if (crossesBreaks) {
        // Never typed in practice; test each field on its own so no match spans two.
        for (std::size_t i = 0; i < products.size(); ++i) {
            const ProductRow p = products.row(i);
            const QString name = SearchFold::fold(p.name());
            if (name.startsWith(needle))
                hit[i] = kNameStarts;
            else if (name.contains(needle) || SearchFold::fold(p.sku()).contains(needle) ||
                     (p.barcode() && SearchFold::fold(*p.barcode()).contains(needle)))
                hit[i] = kContains;
        }
        return hit;
    }

    ensureSearchTexts();
    // A substring of valid UTF-8 is a substring of the same text in UTF-16, so the byte
    // search answers exactly what QString::contains would.
    const std::string_view text(searchText_);
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t at = text.find(pattern, from);
        if (at == std::string_view::npos) break;
        // The product whose text holds this offset; its other matches need no look. The
        // name comes first in its text, so the first match tells whether the name starts so.
        const std::size_t product =
            static_cast<std::size_t>(std::upper_bound(offsets_.begin(), offsets_.end(), at) - offsets_.begin()) - 1;
        hit[product] = at == offsets_[product] ? kNameStarts : kContains;
        from = offsets_[product + 1];
    }
    return hit;
}

const std::vector<QString>& ProductFilterIndex::lowerKeys(ProductSortField field) {
    auto& keys = field == ProductSortField::name ? lowerNames_ : lowerSkus_;
    if (keys.empty() && !storage_->empty()) {
        keys.reserve(storage_->size());
        const auto text = field == ProductSortField::name ? ProductStore::Name : ProductStore::Sku;
        for (std::size_t i = 0; i < storage_->size(); ++i) {
            storage_->view(i, text).visit([&](auto view) {
                if constexpr (std::is_same_v<decltype(view), QLatin1StringView>)
                    keys.push_back(lowerAsciiText(view));  // lower-cased as it is copied
                else
                    keys.push_back(lowerText(view.toString()));
            });
        }
    }
    return keys;
}

const ProductList::Order& ProductFilterIndex::ascendingOrder(ProductSortField field) {
    auto& slot = orders_[static_cast<std::size_t>(field)];
    if (slot) return *slot;

    const auto& products = *storage_;
    ProductList::Order order(products.size());
    std::iota(order.begin(), order.end(), 0u);
    switch (field) {
    case ProductSortField::name:
    case ProductSortField::sku: {
        const auto& keys = lowerKeys(field);
        std::stable_sort(order.begin(), order.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
        break;
    }
    case ProductSortField::stock:
        std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            return products.currentStock(a) < products.currentStock(b);
        });
        break;
    case ProductSortField::costPrice:
        std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            return products.costPrice(a) < products.costPrice(b);
        });
        break;
    case ProductSortField::sellingPrice:
        std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            return products.sellingPrice(a) < products.sellingPrice(b);
        });
        break;
    case ProductSortField::createdAt: {
        // The database hands the list over newest first, so this is usually one pass.
        const auto newerFirst = [&](std::uint32_t a, std::uint32_t b) {
            return QAnyStringView::compare(createdAtOf(products, a), createdAtOf(products, b)) > 0;
        };
        if (std::is_sorted(order.begin(), order.end(), newerFirst)) {
            std::reverse(order.begin(), order.end());
        } else {
            std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
                return QAnyStringView::compare(createdAtOf(products, a), createdAtOf(products, b)) < 0;
            });
        }
        break;
    }
    }
    slot = std::move(order);
    return *slot;
}

ProductList ProductFilterIndex::filter(std::optional<qint64> categoryId, std::optional<qint64> unitId,
                                       const std::optional<QString>& search, ProductSortField field, bool ascending) {
    const auto& products = *storage_;
    const ProductList::Order& order = ascendingOrder(field);
    const std::vector<std::uint8_t> found = search ? matches(*search) : std::vector<std::uint8_t>{};

    const auto passes = [&](std::uint32_t i) {
        if (categoryId && products.categoryId(i) != *categoryId) return false;
        if (unitId && products.unitId(i) != *unitId) return false;
        return !search || found[i] != 0;
    };

    auto result = std::make_shared<ProductList::Order>();
    result->reserve(order.size());
    const auto collect = [&](auto first, auto last) {
        if (!search) {
            for (auto it = first; it != last; ++it)
                if (passes(*it)) result->push_back(*it);
            return;
        }
        // Names that start with the search first, each group in the chosen order.
        for (auto it = first; it != last; ++it)
            if (found[*it] == kNameStarts && passes(*it)) result->push_back(*it);
        for (auto it = first; it != last; ++it)
            if (found[*it] == kContains && passes(*it)) result->push_back(*it);
    };
    if (ascending)
        collect(order.begin(), order.end());
    else
        collect(order.rbegin(), order.rend());
    result->shrink_to_fit();
    return ProductList(storage_, std::move(result));
}
