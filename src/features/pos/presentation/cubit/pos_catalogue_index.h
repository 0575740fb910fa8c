#pragma once

#include "features/pos/data/models/pos_product.h"

#include <QHash>
#include <QString>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What the counter keeps beside the catalogue it sells from, so that neither a scan nor a
// keystroke goes through every product: the products' codes (barcode and SKU, blanks around
// them ignored) and every product's name, SKU and barcode folded as searches compare them
// (SearchFold), in one text searched at once. Made once per catalogue, off the window's
// thread when the catalogue is large.
class PosCatalogueIndex {
public:
    explicit PosCatalogueIndex(const std::vector<std::shared_ptr<const PosProduct>>& products);

    std::size_t size() const { return offsets_.empty() ? 0 : offsets_.size() - 1; }

    // The first product, in the catalogue's order, whose barcode or SKU is the code; -1 when
    // none is.
    qsizetype findCode(const QString& code) const;

    // Per product, whether its folded name, SKU or barcode holds the needle; needle is folded
    // and not empty.
    std::vector<bool> holding(const QString& foldedNeedle) const;

private:
    QHash<QString, qsizetype> codes_;
    // Each product's texts in UTF-8, fields split by \x01 and products by \0; offsets_[i] is
    // where product i starts (plus one end offset).
    std::string text_;
    std::vector<std::size_t> offsets_;
    // For a needle that holds a separator.
    std::vector<std::shared_ptr<const PosProduct>> products_;
};
