#include "features/product/presentation/widgets/category_filter_dropdown.h"

#include "core/dialogs/dialog_utils.h"
#include "core/localization/localization.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/filter_dropdown.h"
#include "features/category/presentation/cubit/category_cubit.h"
#include "features/category/presentation/dialogs/add_category_dialog.h"
#include "features/product/presentation/cubit/product_cubit.h"

#include <QHBoxLayout>
#include <QPointer>

CategoryFilterDropdown::CategoryFilterDropdown(std::shared_ptr<CategoryCubit> categories,
                                               std::shared_ptr<ProductCubit> products, QWidget* parent)
    : QWidget(parent), categories_(std::move(categories)), products_(std::move(products)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FilterDropdown::Options options;
    options.icon = QStringLiteral("category");
    options.label = trKey("categories.filterLabel");
    options.addLabel = trKey("categories.newCategoryLabel");
    options.maxWidth = 220;
    options.onChanged = [this](const std::optional<DropdownItem>& item) {
        if (item)
            products_->filterByCategory(item->id.toLongLong(), item->label);
        else
            products_->clearFilters();
    };
    options.onAdd = [this] { addCategory(); };
    options.onEdit = [this](const DropdownItem& item) { editCategory(item.id.toLongLong(), item.label); };
    options.onDelete = [this](const DropdownItem& item) { deleteCategory(item.id.toLongLong(), item.label); };
    dropdown_ = new FilterDropdown(std::move(options), this);
    layout->addWidget(dropdown_);

    connect(categories_.get(), &CubitBase::stateChanged, this, [this] {
        const auto& state = categories_->state();
        if (const auto* failure = std::get_if<CategoryFailure>(&state))
            AppSnackBar::showError(this, failure->message, 2000);
        else if (std::holds_alternative<CategoryDeleteSuccess>(state))
            AppSnackBar::showSuccess(this, trKey("categories.deletedSuccess"));
        render();
    });
    render();
}

void CategoryFilterDropdown::setSelectedCategoryId(std::optional<qint64> id) {
    selectedId_ = id;
    render();
}

void CategoryFilterDropdown::render() {
    QList<DropdownItem> items;
    std::optional<DropdownItem> selected;
    if (const auto* loaded = std::get_if<GetCategorySuccess>(&categories_->state())) {
        for (const auto& category : loaded->categories) {
            DropdownItem item{QVariant::fromValue<qint64>(category.id), category.name};
            if (selectedId_ && *selectedId_ == category.id) selected = item;
            items << item;
        }
    }
    dropdown_->setItems(items);
    dropdown_->setSelected(selected);
}

QCoro::Task<> CategoryFilterDropdown::addCategory() {
    auto shown = AddCategoryDialog::show(this, categories_, std::nullopt);
    co_await shown;
}

QCoro::Task<> CategoryFilterDropdown::editCategory(qint64 id, QString name) {
    CategoryModel category;
    category.id = id;
    category.name = name;
    auto shown = AddCategoryDialog::show(this, categories_, category);
    co_await shown;
}

QCoro::Task<> CategoryFilterDropdown::deleteCategory(qint64 id, QString name) {
    auto categories = categories_;
    auto asked = showDeleteConfirmation(
        this, name, [categories, id] { categories->deleteCategory(id); }, trKey("categories.deleteTitle"));
    co_await asked;
}
