#include "features/product/presentation/widgets/product_form_routes.h"

#include "core/navigation/app_navigator.h"
#include "features/product/presentation/screens/add_product_screen.h"
#include "features/product/presentation/screens/edit_product_screen.h"

#include <QVariant>

QCoro::Task<bool> openAddProductPage(QWidget* context) {
    Q_UNUSED(context);
    auto pushed = rootNavigatorKey().push(new AddProductScreen());
    const QVariant result = co_await pushed;
    co_return result.isValid();
}

QCoro::Task<bool> openEditProductPage(QWidget* context, ProductModel product) {
    Q_UNUSED(context);
    auto pushed = rootNavigatorKey().push(new EditProductScreen(product));
    const QVariant result = co_await pushed;
    co_return result.isValid();
}
