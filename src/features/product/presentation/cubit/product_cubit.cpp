#include "features/product/presentation/cubit/product_cubit.h"

#include "core/state/settled.h"
#include "core/utils/search_fold.h"
#include "features/product/data/datasources/product_local_datasource.h"
#include "features/product/presentation/widgets/product_filter_index.h"

#include <QCoro/QCoroFuture>

#include <algorithm>

ProductCubit::ProductCubit(std::shared_ptr<ProductLocalDatasource> datasource, QObject* parent)
    : Cubit(ProductInitial{}, parent), datasource_(std::move(datasource)) {}

ProductCubit::~ProductCubit() = default;

ProductList ProductCubit::applyFilters(const ProductList& source, std::optional<qint64> categoryId,
                                       std::optional<qint64> unitId, const std::optional<QString>& search,
                                       std::optional<ProductSortField> field, std::optional<bool> ascending) {
    std::optional<QString> needle;
    if (search && !search->trimmed().isEmpty()) needle = SearchFold::fold(search->trimmed());

    const ProductSuccess* current = success();
    const ProductSortField sortField = field ? *field : current ? current->sortField : ProductSortField::createdAt;
    const bool sortAscending = ascending ? *ascending : current ? current->sortAscending : false;

    // The index works on a whole catalogue; anything else is copied into one first.
    const ProductList whole = source.isWholeStorage() ? source : ProductList(source.toVector());
    if (!index_ || index_->storage() != whole.storage()) index_ = std::make_unique<ProductFilterIndex>(whole.storage());
    return index_->filter(categoryId, unitId, needle, sortField, sortAscending);
}

QCoro::Task<> ProductCubit::getProducts() {
    auto alive = lifeGuard();
    auto datasource = datasource_;

    // A reload keeps what the user chose; from any other state it starts afresh.
    std::optional<ProductViewType> viewType;
    ProductSortField sortField = ProductSortField::createdAt;
    bool sortAscending = false;
    std::optional<qint64> categoryId, unitId;
    std::optional<QString> categoryName, unitName, search;
    int page = 0;
    if (const ProductSuccess* previous = success()) {
        viewType = previous->viewType;
        sortField = previous->sortField;
        sortAscending = previous->sortAscending;
        categoryId = previous->selectedCategoryId;
        categoryName = previous->selectedCategory;
        unitId = previous->selectedUnitId;
        unitName = previous->selectedUnit;
        search = previous->searchQuery;
        page = previous->page;
    }

    emit(ProductLoading{});
    auto pending = settled(datasource->getProducts());
    const auto result = co_await pending;
    if (!*alive) co_return;
    if (result.isFailure()) {
        emit(ProductFailure{result.error().message});
        co_return;
    }

    ProductSuccess next;
    next.allProducts = result.data();
    next.products = applyFilters(next.allProducts, categoryId, unitId, search, sortField, sortAscending);
    next.selectedCategory = categoryName;
    next.selectedCategoryId = categoryId;
    next.selectedUnit = unitName;
    next.selectedUnitId = unitId;
    next.searchQuery = search;
    next.viewType = viewType.value_or(ProductViewType::list);
    next.sortField = sortField;
    next.sortAscending = sortAscending;
    next.page = std::clamp(page, 0, next.totalPages() - 1);
    emit(std::move(next));
}

void ProductCubit::updateProducts(const std::optional<ProductModel>& product) {
    const ProductSuccess* current = success();
    if (!current || !product) return;
    const ProductList allProducts = current->allProducts.withFront(*product);
    const ProductList products =
        applyFilters(allProducts, current->selectedCategoryId, current->selectedUnitId, current->searchQuery);
    emit(current->copyWith({.products = products, .allProducts = allProducts}));
}

void ProductCubit::searchProducts(const QString& text) {
    const ProductSuccess* current = success();
    if (!current) return;
    const QString trimmed = text.trimmed();
    const ProductList products =
        applyFilters(current->allProducts, current->selectedCategoryId, current->selectedUnitId, trimmed);
    if (trimmed.isEmpty()) {
        emit(current->copyWith({.products = products, .page = 0, .clearSearch = true}));
    } else {
        emit(current->copyWith({.products = products, .searchQuery = trimmed, .page = 0}));
    }
}

void ProductCubit::filterByCategory(std::optional<qint64> categoryId, std::optional<QString> categoryName) {
    const ProductSuccess* current = success();
    if (!current) return;
    const ProductList products = applyFilters(current->allProducts, categoryId, std::nullopt, current->searchQuery);
    emit(current->copyWith({.products = products,
                            .selectedCategory = categoryName,
                            .selectedCategoryId = categoryId,
                            .page = 0,
                            .clearUnit = true}));
}

void ProductCubit::filterByUnit(std::optional<qint64> unitId, std::optional<QString> unitName) {
    const ProductSuccess* current = success();
    if (!current) return;
    const ProductList products = applyFilters(current->allProducts, std::nullopt, unitId, current->searchQuery);
    emit(current->copyWith(
        {.products = products, .selectedUnit = unitName, .selectedUnitId = unitId, .page = 0, .clearCategory = true}));
}

void ProductCubit::clearFilters() {
    const ProductSuccess* current = success();
    if (!current) return;
    const ProductList products = applyFilters(current->allProducts, std::nullopt, std::nullopt, std::nullopt);
    emit(current->copyWith(
        {.products = products, .page = 0, .clearCategory = true, .clearUnit = true, .clearSearch = true}));
}

void ProductCubit::changeSort(ProductSortField field) {
    const ProductSuccess* current = success();
    if (!current) return;
    const bool ascending = field == current->sortField ? !current->sortAscending : true;
    const ProductList products = applyFilters(current->allProducts, current->selectedCategoryId,
                                              current->selectedUnitId, current->searchQuery, field, ascending);
    emit(current->copyWith({.products = products, .sortField = field, .sortAscending = ascending, .page = 0}));
}

void ProductCubit::changeViewType(ProductViewType type) {
    const ProductSuccess* current = success();
    if (!current || current->viewType == type) return;
    emit(current->copyWith({.viewType = type}));
}

void ProductCubit::nextPage() {
    const ProductSuccess* current = success();
    if (!current || current->page >= current->totalPages() - 1) return;
    emit(current->copyWith({.page = current->page + 1}));
}

void ProductCubit::previousPage() {
    const ProductSuccess* current = success();
    if (!current || current->page <= 0) return;
    emit(current->copyWith({.page = current->page - 1}));
}

QCoro::Task<ProductDeleteResult> ProductCubit::deleteProduct(QString productId) {
    auto alive = lifeGuard();
    auto datasource = datasource_;
    auto pending = settled(datasource->deleteProduct(productId));
    const auto result = co_await pending;
    if (result.isFailure()) co_return ProductDeleteResult{false, result.error().message};
    if (*alive) co_await getProducts();
    co_return ProductDeleteResult{true, std::nullopt};
}
