#include "features/product/presentation/screens/add_product_screen.h"

#include "core/dependency_injection/service_locator.h"
#include "core/localization/localization.h"
#include "features/category/data/datasources/category_local_datasource.h"
#include "features/product/domain/usecases/save_product_with_characteristics_use_case.h"
#include "features/product/presentation/cubit/add_product_cubit.h"
#include "features/product/presentation/widgets/add_product_form.h"
#include "features/unit/data/datasources/unit_local_datasource.h"

AddProductScreen::AddProductScreen(QWidget* parent)
    : ProductFormPage(trKey("addProduct.pageTitle"), trKey("addProduct.pageSubtitle"), parent) {
    auto& sl = serviceLocator();
    cubit_ = std::make_shared<AddProductCubit>(sl.get<SaveProductWithCharacteristicsUseCase>(),
                                               sl.get<CategoryLocalDatasource>(), sl.get<UnitLocalDatasource>());
    form_ = new AddProductForm(cubit_, this);
    setForm(form_);
    cubit_->loadInitialData();
}

AddProductScreen::~AddProductScreen() { cubit_->close(); }
