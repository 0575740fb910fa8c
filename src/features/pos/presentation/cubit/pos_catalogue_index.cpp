#include "features/pos/presentation/cubit/pos_catalogue_index.h"

#include "core/utils/search_fold.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr char kFieldBreak = '\x01';
constexpr char kProductBreak = '\0';

void appendFolded(std::string& out, const QString& text) {
    bool ascii = true;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (!ascii) {
        out += SearchFold::fold(text).toStdString();
        return;
    }
    // Folding plain ASCII only lower-cases it.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        out += char(u >= u'A' && u <= u'Z' ? u - u'A' + u'a' : u);
    }
}

}  // namespace

PosCatalogueIndex::PosCatalogueIndex(const std::vector<std::shared_ptr<const PosProduct>>& products)
    : products_(products) {
    codes_.reserve(qsizetype(products.size() * 2));
    offsets_.reserve(products.size() + 1);
    text_.reserve(products.size() * 48);
    for (std::size_t i = 0; i < products.size(); ++i) {
        const PosProduct& p = *products[i];
        for (const auto* code : {&p.barcode, &p.sku}) {
            if (!*code) continue;
            const QString key = (*code)->trimmed();
            if (!key.isEmpty() && !codes_.contains(key)) codes_.insert(key, qsizetype(i));
        }
        offsets_.push_back(text_.size());
        appendFolded(text_, p.name);
        for (const auto* code : {&p.sku, &p.barcode}) {
            if (!*code) continue;
            text_ += kFieldBreak;
            appendFolded(text_, **code);
        }
        text_ += kProductBreak;
    }
    offsets_.push_back(text_.size());
}

qsizetype PosCatalogueIndex::findCode(const QString& code) const { return codes_.value(code, -1); }

std::vector<bool> PosCatalogueIndex::holding(const QString& foldedNeedle) const {
    std::vector<bool> hit(size(), false);
    const std::string pattern = foldedNeedle.toStdString();
    if (pattern.find(kFieldBreak) != std::string::npos || pattern.find(kProductBreak) != std::string::npos) {
        // Never typed in practice; each field on its own, so no match spans two.
        const auto holds = [&](const std::optional<QString>& text) {
            return text && SearchFold::fold(*text).contains(foldedNeedle);
        };
        for (std::size_t i = 0; i < products_.size(); ++i) {
            const PosProduct& p = *products_[i];
            hit[i] = SearchFold::fold(p.name).contains(foldedNeedle) || holds(p.sku) || holds(p.barcode);
        }
        return hit;
    }
    // A substring of valid UTF-8 is a substring of the same text in UTF-16, so the byte search
    // answers what QString::contains would.
    const std::string_view text(text_);
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t at = text.find(pattern, from);
        if (at == std::string_view::npos) break;
        // The product whose texts hold this offset; its other matches need no look.
        const auto product = std::size_t(std::upper_bound(offsets_.begin(), offsets_.end(), at) - offsets_.begin()) - 1;
        hit[product] = true;
        from = offsets_[product + 1];
    }
    return hit;
}
