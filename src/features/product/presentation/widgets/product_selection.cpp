#include "features/product/presentation/widgets/product_selection.h"

#include <algorithm>

namespace {

qsizetype indexOf(const ProductList& list, const QString& id) {
    if (id.isEmpty()) return -1;
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list.row(i).idView() == id) return i;
    return -1;
}

}  // namespace

void ProductSelection::toggle(const QString& id) {
    if (!ids_.remove(id)) ids_.insert(id);
    anchor_ = id;
}

void ProductSelection::extendTo(const QString& id, const ProductList& shown) {
    const qsizetype to = indexOf(shown, id);
    const qsizetype from = indexOf(shown, anchor_);
    if (to < 0 || from < 0) {
        ids_.insert(id);
        anchor_ = id;
        return;
    }
    for (qsizetype i = std::min(from, to); i <= std::max(from, to); ++i) ids_.insert(shown.row(i).id());
}

void ProductSelection::addAll(const ProductList& shown) {
    ids_.reserve(ids_.size() + shown.size());
    for (qsizetype i = 0; i < shown.size(); ++i) ids_.insert(shown.row(i).id());
}

void ProductSelection::clear() {
    ids_.clear();
    anchor_.clear();
}

bool ProductSelection::keepOnly(const ProductList& all) {
    if (ids_.isEmpty()) return false;
    QSet<QString> kept;
    for (qsizetype i = 0; i < all.size() && kept.size() < ids_.size(); ++i) {
        QString id = all.row(i).id();
        if (ids_.contains(id)) kept.insert(std::move(id));
    }
    if (kept.size() == ids_.size()) return false;
    ids_ = std::move(kept);
    if (!ids_.contains(anchor_)) anchor_.clear();
    return true;
}

QStringList ProductSelection::ordered(const ProductList& shown, const ProductList& all) const {
    QStringList out;
    QSet<QString> placed;
    for (const ProductList* list : {&shown, &all}) {
        for (qsizetype i = 0; i < list->size() && placed.size() < ids_.size(); ++i) {
            QString id = list->row(i).id();
            if (ids_.contains(id) && !placed.contains(id)) {
                placed.insert(id);
                out << std::move(id);
            }
        }
    }
    return out;
}
