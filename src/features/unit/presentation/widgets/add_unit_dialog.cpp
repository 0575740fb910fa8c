#include "features/unit/presentation/widgets/add_unit_dialog.h"

#include "core/dialogs/dialog_utils.h"
#include "core/localization/localization.h"
#include "core/theme/app_theme.h"
#include "core/utils/screen_scale.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/custom_text_field.h"
#include "core/widgets/decorated_box.h"
#include "core/widgets/form_dialog_header.h"
#include "core/widgets/material_icon_view.h"
#include "features/unit/presentation/cubit/unit_cubit.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

AddUnitDialog::AddUnitDialog(std::shared_ptr<UnitCubit> cubit, std::optional<UnitModel> unit, QWidget* parent)
    : AppDialog(parent), cubit_(std::move(cubit)), unit_(std::move(unit)) {
    const int width = std::clamp(int(ScreenScale::instance().w(420)), 280, 460);
    setMaxCardWidth(width);
    setMinCardWidth(width);
    auto* column = new QVBoxLayout(card());
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(14);
    column->addWidget(new FormDialogHeader(QStringLiteral("straighten"), trKey("units.dialogTitle"),
                                           trKey("units.dialogSubtitle")));
    auto* line = new DecoratedBox([](const DecoratedBox&) {
        BoxDecoration d;
        d.fill = AppTheme::colors().outlineVariant;
        return d;
    }, card());
    line->setFixedHeight(1);
    column->addWidget(line);

    CustomTextField::Options nameOptions;
    nameOptions.hint = trKey("units.nameHint");
    nameOptions.prefixIcon = new MaterialIconView(QStringLiteral("straighten"), 18, &AppThemeColors::onSurfaceMuted);
    nameOptions.validator = [](const QString& value) -> std::optional<QString> {
        if (value.trimmed().isEmpty()) return trKey("units.nameRequired");
        return std::nullopt;
    };
    name_ = new CustomTextField(trKey("units.nameLabel"), nameOptions, card());
    CustomTextField::Options symbolOptions;
    symbolOptions.hint = trKey("units.symbolHint");
    symbolOptions.prefixIcon = new MaterialIconView(QStringLiteral("sell"), 18, &AppThemeColors::onSurfaceMuted);
    symbol_ = new CustomTextField(trKey("units.symbolLabel"), symbolOptions, card());
    if (unit_) {
        name_->setText(unit_->name);
        symbol_->setText(unit_->symbol);
    }
    column->addWidget(name_);
    column->addWidget(symbol_);
    if (auto* edit = name_->field()->lineEdit())
        connect(edit, &QLineEdit::returnPressed, this, [this] {
            if (auto* next = symbol_->field()->lineEdit()) next->setFocus();
        });
    if (auto* edit = symbol_->field()->lineEdit())
        connect(edit, &QLineEdit::returnPressed, this, [this] { submit(); });

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    auto* cancel = new SecondaryButton(trKey("common.cancel"), [this] { reject(); }, QString(), card());
    cancel->setMinimumWidth(110);
    buttons->addWidget(cancel);
    submit_ = new PrimaryButton(trKey("units.addButton"), [this] { submit(); }, QStringLiteral("add"), card());
    buttons->addWidget(submit_);
    column->addLayout(buttons);
    if (auto* edit = name_->field()->lineEdit()) edit->setFocus();
}

void AddUnitDialog::setSaving(bool saving) {
    saving_ = saving;
    submit_->setLoading(saving);
    submit_->setLabel(trKey(saving ? "units.savingButton" : "units.addButton"));
}

QCoro::Task<> AddUnitDialog::submit() {
    if (saving_) co_return;
    if (!name_->validate()) co_return;
    QPointer<AddUnitDialog> self(this);
    auto cubit = cubit_;
    const QString name = name_->text().trimmed();
    const QString symbol = symbol_->text();
    setSaving(true);
    if (unit_) {
        auto edit = cubit->editUnit(unit_->id, name, symbol);
        co_await edit;
    } else {
        auto add = cubit->addUnit(name, symbol);
        co_await add;
    }
    if (!self) co_return;
    setSaving(false);
    if (!isVisible()) co_return;
    // the filter that opened this dialog shows the holder's failures already
    if (std::holds_alternative<UnitFailure>(cubit->state())) co_return;
    AppSnackBar::showSuccess(this, trKey(unit_ ? "units.updatedSuccess" : "units.addedSuccess", {{"name", name}}));
    saved_ = name;
    accept();
}

QCoro::Task<std::optional<QString>> AddUnitDialog::show(QWidget* context, std::shared_ptr<UnitCubit> cubit,
                                                        std::optional<UnitModel> unit) {
    auto* dialog = new AddUnitDialog(std::move(cubit), std::move(unit), context ? context->window() : nullptr);
    auto saved = std::make_shared<QString>();
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, saved] { *saved = dialog->savedName(); });
    auto done = awaitDialog(dialog);
    const int code = co_await done;
    if (code != QDialog::Accepted) co_return std::nullopt;
    const std::optional<QString> result = *saved;
    co_return result;
}
