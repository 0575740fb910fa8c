#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

#include <memory>
#include <optional>

class CategoryCubit;
class FilterDropdown;
class ProductCubit;

// The category filter of the products page; it also adds, renames and deletes categories.
class CategoryFilterDropdown : public QWidget {
    Q_OBJECT
public:
    CategoryFilterDropdown(std::shared_ptr<CategoryCubit> categories, std::shared_ptr<ProductCubit> products,
                           QWidget* parent = nullptr);
    void setSelectedCategoryId(std::optional<qint64> id);
    FilterDropdown* dropdown() const { return dropdown_; }

    QCoro::Task<> addCategory();
    QCoro::Task<> editCategory(qint64 id, QString name);
    QCoro::Task<> deleteCategory(qint64 id, QString name);

private:
    void render();

    std::shared_ptr<CategoryCubit> categories_;
    std::shared_ptr<ProductCubit> products_;
    FilterDropdown* dropdown_;
    std::optional<qint64> selectedId_;
};
