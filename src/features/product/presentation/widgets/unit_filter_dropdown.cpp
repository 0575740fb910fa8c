#include "features/product/presentation/widgets/unit_filter_dropdown.h"

#include "core/dialogs/dialog_utils.h"
#include "core/localization/localization.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/filter_dropdown.h"
#include "features/product/presentation/cubit/product_cubit.h"
#include "features/unit/presentation/cubit/unit_cubit.h"
#include "features/unit/presentation/dialogs/add_unit_dialog.h"

#include <QHBoxLayout>
#include <QPointer>

UnitFilterDropdown::UnitFilterDropdown(std::shared_ptr<UnitCubit> categories, std::shared_ptr<ProductCubit> products,
                                       QWidget* parent)
    : QWidget(parent), units_(std::move(categories)), products_(std::move(products)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FilterDropdown::Options options;
    options.icon = QStringLiteral("straighten");
    options.label = trKey("units.filterLabel");
    options.addLabel = trKey("units.newUnitLabel");
    options.maxWidth = 220;
    options.onChanged = [this](const std::optional<DropdownItem>& item) {
        if (item)
            products_->filterByUnit(item->id.toLongLong(), item->label);
        else
            products_->clearFilters();
    };
    options.onAdd = [this] { addUnit(); };
    options.onEdit = [this](const DropdownItem& item) { editUnit(item.id.toLongLong()); };
    options.onDelete = [this](const DropdownItem& item) { deleteUnit(item.id.toLongLong(), item.label); };
    dropdown_ = new FilterDropdown(std::move(options), this);
    layout->addWidget(dropdown_);

    connect(units_.get(), &CubitBase::stateChanged, this, [this] {
        const auto& state = units_->state();
        if (const auto* failure = std::get_if<UnitFailure>(&state))
            AppSnackBar::showError(this, failure->message, 2000);
        else if (std::holds_alternative<UnitDeleteSuccess>(state))
            AppSnackBar::showSuccess(this, trKey("units.deletedSuccess"));
        render();
    });
    render();
}

void UnitFilterDropdown::setSelectedUnitId(std::optional<qint64> id) {
    selectedId_ = id;
    render();
}

void UnitFilterDropdown::render() {
    QList<DropdownItem> items;
    std::optional<DropdownItem> selected;
    if (const auto* loaded = std::get_if<GetUnitSuccess>(&units_->state())) {
        for (const auto& unit : loaded->units) {
            DropdownItem item{QVariant::fromValue<qint64>(unit.id), unit.name};
            if (selectedId_ && *selectedId_ == unit.id) selected = item;
            items << item;
        }
    }
    dropdown_->setItems(items);
    dropdown_->setSelected(selected);
}

QCoro::Task<> UnitFilterDropdown::addUnit() {
    auto shown = AddUnitDialog::show(this, units_, std::nullopt);
    co_await shown;
}

QCoro::Task<> UnitFilterDropdown::editUnit(qint64 id) {
    // the stored unit, so that its symbol shows too
    std::optional<UnitModel> unit;
    if (const auto* loaded = std::get_if<GetUnitSuccess>(&units_->state()))
        for (const auto& u : loaded->units)
            if (u.id == id) unit = u;
    if (!unit) co_return;
    auto shown = AddUnitDialog::show(this, units_, unit);
    co_await shown;
}

QCoro::Task<> UnitFilterDropdown::deleteUnit(qint64 id, QString name) {
    auto units = units_;
    auto asked = showDeleteConfirmation(
        this, name, [units, id] { units->deleteUnit(id); }, trKey("units.deleteTitle"));
    co_await asked;
}
