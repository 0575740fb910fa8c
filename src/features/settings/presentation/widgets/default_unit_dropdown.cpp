#include "features/settings/presentation/widgets/default_unit_dropdown.h"

#include "core/localization/localization.h"
#include "features/settings/presentation/widgets/settings_dropdown.h"
#include "features/unit/presentation/cubit/unit_cubit.h"

#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace settings {

DefaultUnitDropdown::DefaultUnitDropdown(std::shared_ptr<UnitCubit> cubit, std::optional<int> defaultUnitId,
                                         std::function<void(std::optional<int>)> onChanged, QWidget* parent)
    : QWidget(parent), cubit_(std::move(cubit)), defaultUnitId_(defaultUnitId), onChanged_(std::move(onChanged)) {
    dropdown_ = new SettingsDropdown(SettingsDropdown::Options{.label = trKey("settings.inventory.defaultUnit"),
                                                               .value = std::nullopt,
                                                               .items = {},
                                                               .itemLabel = {},
                                                               .onChanged =
                                                                   [this](const QVariant& v) {
                                                                       if (onChanged_) onChanged_(v.toInt());
                                                                   },
                                                               .hint = std::nullopt,
                                                               .emptyHint = std::nullopt});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(dropdown_);
    if (cubit_) {
        connect(cubit_.get(), &CubitBase::stateChanged, this, [this] { render(); });
        const UnitState& state = cubit_->state();
        if (!std::holds_alternative<GetUnitSuccess>(state) && !std::holds_alternative<UnitLoading>(state))
            cubit_->getUnits();
    }
    render();
}

void DefaultUnitDropdown::setDefaultUnitId(std::optional<int> defaultUnitId) {
    if (defaultUnitId == defaultUnitId_) return;
    defaultUnitId_ = defaultUnitId;
    clearedStale_ = false;
    render();
}

void DefaultUnitDropdown::render() {
    if (!cubit_) {
        dropdown_->setItems({}, std::nullopt);
        dropdown_->setHints(std::nullopt, trKey("settings.inventory.unitsUnavailable"));
        return;
    }
    const UnitState& state = cubit_->state();
    if (std::holds_alternative<UnitInitial>(state) || std::holds_alternative<UnitLoading>(state)) {
        dropdown_->setItems({}, std::nullopt);
        dropdown_->setHints(std::nullopt, trKey("settings.inventory.loadingUnits"));
        return;
    }
    const auto* loaded = std::get_if<GetUnitSuccess>(&state);
    if (!loaded || loaded->units.isEmpty()) {
        dropdown_->setItems({}, std::nullopt);
        dropdown_->setHints(std::nullopt, trKey("settings.inventory.noUnits"));
        return;
    }
    QList<QVariant> items;
    QHash<int, QString> names;
    bool present = false;
    for (const UnitModel& unit : loaded->units) {
        const int id = static_cast<int>(unit.id);
        items << QVariant(id);
        names.insert(id, unit.name);
        if (defaultUnitId_ && *defaultUnitId_ == id) present = true;
    }
    dropdown_->setHints(trKey("settings.inventory.selectDefaultUnit"), std::nullopt);
    dropdown_->setItemLabel([names](const QVariant& v) { return names.value(v.toInt()); });
    dropdown_->setItems(items, present ? std::optional<QVariant>(QVariant(*defaultUnitId_)) : std::nullopt);

    if (defaultUnitId_ && !present && !clearedStale_) {
        clearedStale_ = true;
        QPointer<DefaultUnitDropdown> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self && self->isVisible() && self->onChanged_) self->onChanged_(std::nullopt);
        });
    }
}

}  // namespace settings
