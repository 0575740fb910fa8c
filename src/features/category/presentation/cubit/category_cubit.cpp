#include "features/category/presentation/cubit/category_cubit.h"

#include "core/localization/localization.h"
#include "core/state/settled.h"
#include "features/category/data/datasources/category_local_datasource.h"

#include <QCoro/QCoroFuture>

CategoryCubit::CategoryCubit(std::shared_ptr<CategoryLocalDatasource> datasource, QObject* parent)
    : Cubit(CategoryInitial{}, parent), datasource_(std::move(datasource)) {}

QCoro::Task<> CategoryCubit::getCategories() {
    auto alive = lifeGuard();
    auto datasource = datasource_;
    emit(CategoryLoading{});
    auto pending = settled(datasource->getCategories());
    const auto result = co_await pending;
    if (!*alive) co_return;
    if (result.isSuccess()) {
        emit(GetCategorySuccess{result.data()});
    } else {
        emit(CategoryFailure{result.error().message});
    }
}

QCoro::Task<bool> CategoryCubit::nameIsFree(QString name, std::optional<qint64> excludeId) {
    auto alive = lifeGuard();
    auto datasource = datasource_;
    bool taken = false;
    try {
        taken = co_await datasource->isCategoryNameTaken(name, excludeId);
    } catch (const std::exception& e) {
        // The name check reports database errors by throwing; show them like any failure.
        if (*alive) emit(CategoryFailure{QString::fromUtf8(e.what())});
        co_return false;
    }
    if (!*alive) co_return false;
    if (taken) emit(CategoryFailure{trKey("categories.nameTaken", {{QStringLiteral("name"), name}})});
    co_return !taken;
}

QCoro::Task<> CategoryCubit::addCategory(QString name) {
    auto alive = lifeGuard();
    auto checking = nameIsFree(name, std::nullopt);
    const bool free = co_await checking;
    if (!free || !*alive) co_return;
    auto datasource = datasource_;
    auto pending = settled(datasource->addCategory(name));
    const auto result = co_await pending;
    if (!*alive) co_return;
    if (result.isSuccess()) {
        co_await getCategories();
    } else {
        emit(CategoryFailure{result.error().message});
    }
}

QCoro::Task<> CategoryCubit::editCategory(qint64 id, QString name) {
    auto alive = lifeGuard();
    auto checking = nameIsFree(name, id);
    const bool free = co_await checking;
    if (!free || !*alive) co_return;
    auto datasource = datasource_;
    auto pending = settled(datasource->updateCategory(id, name));
    const auto result = co_await pending;
    if (!*alive) co_return;
    if (result.isSuccess()) {
        emit(CategoryUpdateSuccess{});
        co_await getCategories();
    } else {
        emit(CategoryFailure{result.error().message});
    }
}

QCoro::Task<> CategoryCubit::deleteCategory(qint64 id) {
    auto alive = lifeGuard();
    auto datasource = datasource_;
    auto pending = settled(datasource->deleteCategory(id));
    const auto result = co_await pending;
    if (!*alive) co_return;
    if (result.isSuccess()) {
        emit(CategoryDeleteSuccess{});
    } else {
        emit(CategoryFailure{result.error().message});
    }
    co_await getCategories();
}
