#pragma once

#include "features/product/data/models/product_list.h"
#include "features/product/presentation/widgets/product_view_type.h"

#include <QString>

#include <optional>
#include <variant>

enum class ProductSortField { name, sku, stock, costPrice, sellingPrice, createdAt };

// "ProductSortField." followed by the value name.
QString toString(ProductSortField field);

struct ProductSuccessChanges;

struct ProductInitial {};
struct ProductLoading {};
struct ProductFailure {
    QString message;
};

// The loaded list with the filters, sort, view and page that apply to it. Its lists are
// shared and never change once emitted; readers may keep them.
struct ProductSuccess {
    static constexpr int kPageSize = 20;

    ProductList products;     // allProducts filtered and sorted: what is paged and shown
    ProductList allProducts;  // as loaded (newest first), plus products added in front
    std::optional<QString> selectedCategory;
    std::optional<qint64> selectedCategoryId;  // none: all categories
    std::optional<QString> selectedUnit;
    std::optional<qint64> selectedUnitId;  // none: all units
    std::optional<QString> searchQuery;    // trimmed; none when there is none
    ProductViewType viewType = ProductViewType::list;
    ProductSortField sortField = ProductSortField::createdAt;
    bool sortAscending = false;
    int page = 0;  // from 0
    int pageSize = kPageSize;

    // 1 for an empty list.
    int totalPages() const;
    // The shown page of products; products itself when it is empty.
    ProductList pagedProducts() const;
    // Fields not given keep their value; a clear flag wins over a value given beside it.
    ProductSuccess copyWith(const ProductSuccessChanges& changes) const;
};

struct ProductSuccessChanges {
    std::optional<ProductList> products{};
    std::optional<ProductList> allProducts{};
    std::optional<QString> selectedCategory{};
    std::optional<qint64> selectedCategoryId{};
    std::optional<QString> selectedUnit{};
    std::optional<qint64> selectedUnitId{};
    std::optional<QString> searchQuery{};
    std::optional<ProductViewType> viewType{};
    std::optional<ProductSortField> sortField{};
    std::optional<bool> sortAscending{};
    std::optional<int> page{};
    bool clearCategory = false;
    bool clearUnit = false;
    bool clearSearch = false;
};

// States compare by identity: every emission reaches the listeners.
using ProductState = std::variant<ProductInitial, ProductLoading, ProductSuccess, ProductFailure>;
