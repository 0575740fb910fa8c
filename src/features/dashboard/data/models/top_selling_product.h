#pragma once

#include <QString>
#include <QVariantMap>

namespace dashboard {

struct TopSellingProductRef {
    QString id;
    QString name;
    QString sku;  // "" when the product has none
    long long unitsSold = 0;
    double revenue = 0;
    // The query's profit until the repository replaces it with the share of the best revenue.
    double performance = 0;

    // Keys id, name, sku, units_sold, revenue, profit (stored into performance).
    static TopSellingProductRef fromMap(const QVariantMap& row);
};

}  // namespace dashboard
