#pragma once

#include "core/widgets/search_select_dropdown.h"
#include "features/product/data/models/product_list.h"
#include "features/product/domain/entities/product_ref.h"

#include <QWidget>

#include <functional>
#include <memory>

class ProductCubit;

namespace stock_receipts {

// A product of the loaded catalogue, offered in the receipt's search.
struct ProductChoice {
    ProductRow product;
    bool operator==(const ProductChoice& other) const { return product.id() == other.product.id(); }
};

// The receipt form's search: a product picked, or scanned ("code", "N*code"), is handed on
// with its cost and how many. It reads the catalogue through a product holder of its own.
class ReceiptProductSearch : public QWidget {
    Q_OBJECT
public:
    using OnProduct = std::function<void(const ProductRef& product, double cost, int quantity)>;

    explicit ReceiptProductSearch(OnProduct onProduct, QWidget* parent = nullptr);
    ~ReceiptProductSearch() override;

    SearchSelectDropdown<ProductChoice>* search() const { return search_; }
    std::shared_ptr<ProductCubit> cubit() const { return cubit_; }

private:
    void renderProducts();
    void hand(const ProductChoice& choice, int quantity);

    std::shared_ptr<ProductCubit> cubit_;
    OnProduct onProduct_;
    ProductList shown_;  // keeps the products the choices read
    SearchSelectDropdown<ProductChoice>* search_;
};

}  // namespace stock_receipts
