#pragma once

#include "core/state/cubit.h"
#include "features/category/presentation/cubit/category_state.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class CategoryLocalDatasource;

// The category list of one screen or dialog. Operations report only through states.
class CategoryCubit : public Cubit<CategoryState> {
public:
    explicit CategoryCubit(std::shared_ptr<CategoryLocalDatasource> datasource, QObject* parent = nullptr);

    QCoro::Task<> getCategories();
    // The name is stored as given; the dialog trims it first.
    QCoro::Task<> addCategory(QString name);
    QCoro::Task<> editCategory(qint64 id, QString name);
    QCoro::Task<> deleteCategory(qint64 id);

private:
    // False, with the failure shown, when another record has the name or the check failed;
    // false too once the holder is gone.
    QCoro::Task<bool> nameIsFree(QString name, std::optional<qint64> excludeId);
    std::shared_ptr<CategoryLocalDatasource> datasource_;
};
