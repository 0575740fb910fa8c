#pragma once

#include "features/product/data/models/product_list.h"

#include <QSet>
#include <QString>
#include <QStringList>

// The products chosen on the products page, by id. Cards are shown again for other products
// as the list changes, so the choice is kept here and not in them.
class ProductSelection {
public:
    bool contains(const QString& id) const { return ids_.contains(id); }
    qsizetype size() const { return ids_.size(); }
    bool isEmpty() const { return ids_.isEmpty(); }

    // In or out; the product is where a later range starts.
    void toggle(const QString& id);
    // Adds the products from where the last range started to id, in shown's order; id alone
    // when that start is not in shown.
    void extendTo(const QString& id, const ProductList& shown);
    // Adds every product of shown.
    void addAll(const ProductList& shown);
    void clear();
    // Drops the products that are no longer in all; true when any was dropped.
    bool keepOnly(const ProductList& all);
    // The chosen ids: those in shown in its order, then the others in all's order.
    QStringList ordered(const ProductList& shown, const ProductList& all) const;

private:
    QSet<QString> ids_;
    QString anchor_;
};
