#pragma once

#include <QString>

enum class ProductViewType { list, grid };

inline QString toString(ProductViewType type) {
    return type == ProductViewType::list ? QStringLiteral("ProductViewType.list")
                                         : QStringLiteral("ProductViewType.grid");
}
