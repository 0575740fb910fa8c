#pragma once

#include "core/state/cubit.h"
#include "features/product/presentation/cubit/product_state.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ProductLocalDatasource;
class ProductFilterIndex;

struct ProductDeleteResult {
    bool deleted = false;
    std::optional<QString> message;  // the failure's message when not deleted
};

// The loaded product list. It reads every product once and then filters, searches,
// sorts and pages in memory; only a reload or a delete goes back to the database.
// Every screen that lists products builds its own and calls getProducts at once.
class ProductCubit : public Cubit<ProductState> {
public:
    explicit ProductCubit(std::shared_ptr<ProductLocalDatasource> datasource, QObject* parent = nullptr);
    ~ProductCubit() override;

    // Keeps the filters, sort, view and page of the previous success.
    QCoro::Task<> getProducts();
    // Puts a product just added in front of the list.
    void updateProducts(const std::optional<ProductModel>& product);
    void searchProducts(const QString& text);
    // A category filter drops the unit filter, and the other way round.
    void filterByCategory(std::optional<qint64> categoryId, std::optional<QString> categoryName);
    void filterByUnit(std::optional<qint64> unitId, std::optional<QString> unitName);
    // Clears the search too.
    void clearFilters();
    // The same field again flips the direction; another field sorts ascending.
    void changeSort(ProductSortField field);
    void changeViewType(ProductViewType type);
    void nextPage();
    void previousPage();
    // Reloads on success; a failure leaves the state alone and hands back its message.
    QCoro::Task<ProductDeleteResult> deleteProduct(QString productId);

private:
    const ProductSuccess* success() const { return std::get_if<ProductSuccess>(&state()); }
    // Filters and sorts source (allProducts or a freshly loaded list). A sort field or
    // direction not given comes from the current success, else newest first.
    ProductList applyFilters(const ProductList& source, std::optional<qint64> categoryId, std::optional<qint64> unitId,
                             const std::optional<QString>& search, std::optional<ProductSortField> field = std::nullopt,
                             std::optional<bool> ascending = std::nullopt);

    std::shared_ptr<ProductLocalDatasource> datasource_;
    std::unique_ptr<ProductFilterIndex> index_;
};
