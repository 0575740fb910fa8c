#pragma once

#include "features/product/presentation/widgets/product_form_base.h"

#include <memory>

class AddProductCubit;
class AddProductForm;

// The page on which a new product is entered; it closes with the saved product.
class AddProductScreen : public ProductFormPage {
    Q_OBJECT
public:
    explicit AddProductScreen(QWidget* parent = nullptr);
    ~AddProductScreen() override;

    AddProductCubit* cubit() const { return cubit_.get(); }
    AddProductForm* form() const { return form_; }

private:
    std::shared_ptr<AddProductCubit> cubit_;
    AddProductForm* form_;
};
