#pragma once

#include "features/product/data/models/product_list.h"
#include "features/product/presentation/widgets/product_card_parts.h"
#include "features/product/presentation/widgets/product_characteristic_chips.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <algorithm>
#include <functional>

// The cards of a page of products, made once and shown again for other products. A card
// that shows a product of the new page as it is keeps it; the others are bound to the rest,
// and a card is made only when none is left over. Cards left over wait hidden for the next
// page, up to a limit. Card is a ProductCardBase.
template <typename Card>
class ProductCardPool {
public:
    using Make = std::function<Card*(const ProductModel&, const ProductCharacteristicChips::Data&)>;

    ProductCardPool(Make make, int spareLimit) : make_(std::move(make)), spareLimit_(spareLimit) {}

    // A card shows the product as it is: it needs no chips' data to be shown.
    bool has(const ProductModel& product) const { return byKey_.contains(ProductCardParts::displayKey(product)); }

    // The cards for the products, in their order; chips holds the data of every product
    // has() denies. The cards left over are hidden.
    QList<Card*> take(const ProductList& products, const ProductCharacteristicChips::Data& chips) {
        QList<Card*> shown(products.size(), nullptr);
        QSet<Card*> used;
        for (qsizetype i = 0; i < products.size(); ++i) {
            Card* card = byKey_.value(ProductCardParts::displayKey(products[i]));
            if (card && !used.contains(card)) {
                shown[i] = card;
                used.insert(card);
            }
        }
        // Most recently shown first: the longest unused are bound first.
        QList<Card*> rest;
        for (Card* card : std::as_const(cards_))
            if (!used.contains(card)) rest << card;
        const qsizetype wanted = std::count(shown.cbegin(), shown.cend(), nullptr);
        QList<Card*> bound;
        while (!rest.isEmpty() && bound.size() < wanted) bound << rest.takeLast();
        // ... and in the order they stood: a card asks for its picture where it stands when
        // bound, so the cards in sight go to the products that come into sight.
        std::reverse(bound.begin(), bound.end());
        for (qsizetype i = 0, next = 0; i < products.size(); ++i) {
            if (shown[i]) continue;
            if (next == bound.size()) {
                shown[i] = make_(products[i], chips);
            } else {
                shown[i] = bound[next++];
                shown[i]->bind(products[i], chips);
            }
        }
        while (rest.size() > spareLimit_) {
            Card* card = rest.takeLast();
            card->hide();
            card->deleteLater();
        }
        for (Card* card : std::as_const(rest)) card->hide();
        cards_ = shown + rest;
        byKey_.clear();
        for (auto it = cards_.crbegin(); it != cards_.crend(); ++it) byKey_.insert((*it)->displayKey(), *it);
        return shown;
    }

    // Every card, shown or waiting (tests).
    const QList<Card*>& all() const { return cards_; }

private:
    Make make_;
    int spareLimit_;
    QList<Card*> cards_;
    QHash<QString, Card*> byKey_;
};
