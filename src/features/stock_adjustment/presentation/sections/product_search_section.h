#pragma once

#include "core/widgets/search_select_dropdown.h"
#include "features/product/data/models/product_list.h"

#include <QWidget>

#include <memory>

class AppAnimation;
class ProductCubit;
class QBoxLayout;

namespace stock_adjustment {

class ReasonDropdown;
class StockAdjustmentCubit;

// A product of the loaded list, offered in the search; its line is built when chosen.
struct ProductChoice {
    ProductRow product;
    bool operator==(const ProductChoice& other) const { return product.id() == other.product.id(); }
};

// Finds a product and adds it as a line; holds the reason drop-down. Side by side from
// 900 wide, stacked below.
class ProductSearchSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideWidth = 900;

    ProductSearchSection(std::shared_ptr<StockAdjustmentCubit> cubit, std::shared_ptr<ProductCubit> products,
                         QWidget* parent = nullptr);

    void render();
    SearchSelectDropdown<ProductChoice>* search() const { return search_; }
    AppAnimation* notFound() const { return notFound_; }
    ReasonDropdown* reasonDropdown() const { return reason_; }
    bool isStacked() const;

    // Name, SKU and barcode, blank-separated: what the search matches.
    static QString searchText(const ProductRow& product);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void renderProducts();

    std::shared_ptr<StockAdjustmentCubit> cubit_;
    std::shared_ptr<ProductCubit> products_;
    ProductList shown_;  // keeps the products the choices read
    QBoxLayout* layout_;
    QWidget* searchHost_;
    SearchSelectDropdown<ProductChoice>* search_;
    AppAnimation* notFound_;
    ReasonDropdown* reason_;
};

}  // namespace stock_adjustment
