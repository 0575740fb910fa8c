#include "features/product/presentation/screens/edit_product_screen.h"

#include "core/dependency_injection/service_locator.h"
#include "core/localization/localization.h"
#include "features/category/data/datasources/category_local_datasource.h"
#include "features/product/domain/usecases/save_product_with_characteristics_use_case.h"
#include "features/product/presentation/cubit/edit_product_cubit.h"
#include "features/product/presentation/widgets/edit_product_form.h"
#include "features/unit/data/datasources/unit_local_datasource.h"

EditProductScreen::EditProductScreen(ProductModel product, QWidget* parent)
    : ProductFormPage(trKey("editProduct.pageTitle"),
                      trKey("editProduct.pageSubtitle", {{QStringLiteral("name"), product.name}}), parent) {
    auto& sl = serviceLocator();
    cubit_ = std::make_shared<EditProductCubit>(sl.get<SaveProductWithCharacteristicsUseCase>(),
                                                sl.get<CategoryLocalDatasource>(), sl.get<UnitLocalDatasource>());
    form_ = new EditProductForm(cubit_, product, this);
    setForm(form_);
    cubit_->loadInitialData();
    cubit_->loadForEdit(product.categoryId, product.id);
}

EditProductScreen::~EditProductScreen() { cubit_->close(); }
