#pragma once

#include "features/product/data/models/product_model.h"

#include <QCoro/QCoroTask>

class QWidget;

// Push the add or edit page on the root navigator and wait until it closes; true when a
// product was saved (the caller reloads its list).
QCoro::Task<bool> openAddProductPage(QWidget* context);
QCoro::Task<bool> openEditProductPage(QWidget* context, ProductModel product);
