#include "features/unit/presentation/dialogs/add_unit_dialog.h"

#include "core/localization/localization.h"
#include "core/theme/app_theme.h"
#include "core/widgets/custom_text_field.h"
#include "core/widgets/material_icon_view.h"
#include "features/unit/presentation/cubit/unit_cubit.h"

namespace {
NameFormDialog::Texts textsFor(bool editing) {
    return {QStringLiteral("straighten"),
            QStringLiteral("units.dialogTitle"),
            QStringLiteral("units.dialogSubtitle"),
            QStringLiteral("units.addButton"),
            QStringLiteral("units.savingButton"),
            editing ? QStringLiteral("units.updatedSuccess") : QStringLiteral("units.addedSuccess")};
}
}  // namespace

AddUnitDialog::AddUnitDialog(std::shared_ptr<UnitCubit> cubit, std::optional<UnitModel> unit, QWidget* parent)
    : NameFormDialog(textsFor(unit.has_value()), parent), cubit_(std::move(cubit)), unit_(std::move(unit)) {
    CustomTextField::Options nameOptions;
    nameOptions.hint = trKey("units.nameHint");
    // One line: Return moves on and submits instead of breaking the name.
    nameOptions.maxLines = 1;
    nameOptions.prefixIcon = new MaterialIconView(QStringLiteral("straighten"), 18, &AppThemeColors::onSurfaceMuted);
    nameOptions.validator = [](const QString& value) -> std::optional<QString> {
        if (value.trimmed().isEmpty()) return trKey("units.nameRequired");
        return std::nullopt;
    };
    auto* name = new CustomTextField(trKey("units.nameLabel"), nameOptions, card());
    CustomTextField::Options symbolOptions;
    symbolOptions.hint = trKey("units.symbolHint");
    symbolOptions.maxLines = 1;
    symbolOptions.prefixIcon = new MaterialIconView(QStringLiteral("sell"), 18, &AppThemeColors::onSurfaceMuted);
    symbol_ = new CustomTextField(trKey("units.symbolLabel"), symbolOptions, card());
    if (unit_) {
        name->setText(unit_->name);
        symbol_->setText(unit_->symbol);
    }
    setFields({name, symbol_});
}

QCoro::Task<> AddUnitDialog::save(QString name) {
    auto cubit = cubit_;
    const QString symbol = symbol_->text();
    if (unit_) {
        auto edit = cubit->editUnit(unit_->id, name, symbol);
        co_await edit;
    } else {
        auto add = cubit->addUnit(name, symbol);
        co_await add;
    }
}

bool AddUnitDialog::saveFailed() const { return std::holds_alternative<UnitFailure>(cubit_->state()); }

QCoro::Task<std::optional<QString>> AddUnitDialog::show(QWidget* context, std::shared_ptr<UnitCubit> cubit,
                                                        std::optional<UnitModel> unit) {
    return run(new AddUnitDialog(std::move(cubit), std::move(unit), context ? context->window() : nullptr));
}
