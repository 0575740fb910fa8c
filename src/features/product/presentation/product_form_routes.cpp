#include "features/product/presentation/product_form_routes.h"

// Minimal stand-in until the product form pages land: nothing is opened, nothing saved.

QCoro::Task<bool> openAddProductPage(QWidget* context) {
    Q_UNUSED(context);
    co_return false;
}

QCoro::Task<bool> openEditProductPage(QWidget* context, ProductModel product) {
    Q_UNUSED(context);
    Q_UNUSED(product);
    co_return false;
}
