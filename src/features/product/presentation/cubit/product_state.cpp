#include "features/product/presentation/cubit/product_state.h"

QString toString(ProductSortField field) {
    switch (field) {
    case ProductSortField::name: return QStringLiteral("ProductSortField.name");
    case ProductSortField::sku: return QStringLiteral("ProductSortField.sku");
    case ProductSortField::stock: return QStringLiteral("ProductSortField.stock");
    case ProductSortField::costPrice: return QStringLiteral("ProductSortField.costPrice");
    case ProductSortField::sellingPrice: return QStringLiteral("ProductSortField.sellingPrice");
    case ProductSortField::createdAt: return QStringLiteral("ProductSortField.createdAt");
    }
    return {};
}

int ProductSuccess::totalPages() const {
    if (products.isEmpty()) return 1;
    return static_cast<int>((products.size() + kPageSize - 1) / kPageSize);
}

ProductList ProductSuccess::pagedProducts() const {
    if (products.isEmpty()) return products;
    return products.mid(static_cast<qsizetype>(page) * kPageSize, kPageSize);
}

ProductSuccess ProductSuccess::copyWith(const ProductSuccessChanges& c) const {
    ProductSuccess next = *this;
    if (c.products) next.products = *c.products;
    if (c.allProducts) next.allProducts = *c.allProducts;
    if (c.selectedCategory) next.selectedCategory = c.selectedCategory;
    if (c.selectedCategoryId) next.selectedCategoryId = c.selectedCategoryId;
    if (c.selectedUnit) next.selectedUnit = c.selectedUnit;
    if (c.selectedUnitId) next.selectedUnitId = c.selectedUnitId;
    if (c.searchQuery) next.searchQuery = c.searchQuery;
    if (c.viewType) next.viewType = *c.viewType;
    if (c.sortField) next.sortField = *c.sortField;
    if (c.sortAscending) next.sortAscending = *c.sortAscending;
    if (c.page) next.page = *c.page;
    if (c.clearCategory) {
        next.selectedCategory.reset();
        next.selectedCategoryId.reset();
    }
    if (c.clearUnit) {
        next.selectedUnit.reset();
        next.selectedUnitId.reset();
    }
    if (c.clearSearch) next.searchQuery.reset();
    next.pageSize = kPageSize;
    return next;
}
