#pragma once

#include "features/product/data/models/product_model.h"
#include "features/product/presentation/widgets/product_form_base.h"

#include <memory>

class EditProductCubit;
class EditProductForm;

// The page on which one product is changed; it closes with the updated product.
class EditProductScreen : public ProductFormPage {
    Q_OBJECT
public:
    explicit EditProductScreen(ProductModel product, QWidget* parent = nullptr);
    ~EditProductScreen() override;

    EditProductCubit* cubit() const { return cubit_.get(); }
    EditProductForm* form() const { return form_; }

private:
    std::shared_ptr<EditProductCubit> cubit_;
    EditProductForm* form_;
};
