#include "features/dashboard/data/models/top_selling_product.h"

#include "core/utils/strict_row.h"

namespace dashboard {

using namespace StrictRow;

TopSellingProductRef TopSellingProductRef::fromMap(const QVariantMap& row) {
    TopSellingProductRef product;
    product.id = requiredText(row, QStringLiteral("id"));
    product.name = requiredText(row, QStringLiteral("name"));
    product.sku = optionalText(row, QStringLiteral("sku")).value_or(QString());
    product.unitsSold = static_cast<long long>(requiredNumber(row, QStringLiteral("units_sold")));
    product.revenue = requiredNumber(row, QStringLiteral("revenue"));
    product.performance = requiredNumber(row, QStringLiteral("profit"));
    return product;
}

}  // namespace dashboard
