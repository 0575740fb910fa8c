#include "features/category/presentation/widgets/add_category_dialog.h"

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
#include "features/category/presentation/cubit/category_cubit.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

AddCategoryDialog::AddCategoryDialog(std::shared_ptr<CategoryCubit> cubit, std::optional<CategoryModel> category,
                                     QWidget* parent)
    : AppDialog(parent), cubit_(std::move(cubit)), category_(std::move(category)) {
    const int width = std::clamp(int(ScreenScale::instance().w(420)), 280, 460);
    setMaxCardWidth(width);
    setMinCardWidth(width);
    const bool renaming = category_.has_value();
    auto* column = new QVBoxLayout(card());
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(14);
    column->addWidget(new FormDialogHeader(QStringLiteral("category"),
                                           trKey(renaming ? "categories.editDialogTitle" : "categories.dialogTitle"),
                                           trKey("categories.dialogSubtitle")));
    auto* line = new DecoratedBox([](const DecoratedBox&) {
        BoxDecoration d;
        d.fill = AppTheme::colors().outlineVariant;
        return d;
    }, card());
    line->setFixedHeight(1);
    column->addWidget(line);

    CustomTextField::Options options;
    options.hint = trKey("categories.nameHint");
    options.prefixIcon = new MaterialIconView(QStringLiteral("label_outline"), 18, &AppThemeColors::onSurfaceMuted);
    options.validator = [](const QString& value) -> std::optional<QString> {
        if (value.trimmed().isEmpty()) return trKey("categories.nameRequired");
        return std::nullopt;
    };
    name_ = new CustomTextField(trKey("categories.nameLabel"), options, card());
    if (renaming) name_->setText(category_->name);
    column->addWidget(name_);
    if (auto* edit = name_->field()->lineEdit())
        connect(edit, &QLineEdit::returnPressed, this, [this] { submit(); });

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    auto* cancel = new SecondaryButton(trKey("common.cancel"), [this] { reject(); }, QString(), card());
    cancel->setMinimumWidth(110);
    buttons->addWidget(cancel);
    submit_ = new PrimaryButton(trKey(renaming ? "categories.saveButton" : "categories.addButton"), [this] { submit(); },
                                QStringLiteral("add"), card());
    buttons->addWidget(submit_);
    column->addLayout(buttons);
    if (auto* edit = name_->field()->lineEdit()) edit->setFocus();
}

void AddCategoryDialog::setSaving(bool saving) {
    saving_ = saving;
    submit_->setLoading(saving);
    submit_->setLabel(saving ? trKey("categories.saving")
                             : trKey(category_ ? "categories.saveButton" : "categories.addButton"));
}

QCoro::Task<> AddCategoryDialog::submit() {
    if (saving_) co_return;
    if (!name_->validate()) co_return;
    QPointer<AddCategoryDialog> self(this);
    auto cubit = cubit_;
    const QString name = name_->text().trimmed();
    setSaving(true);
    if (category_) {
        auto edit = cubit->editCategory(category_->id, name);
        co_await edit;
    } else {
        auto add = cubit->addCategory(name);
        co_await add;
    }
    if (!self) co_return;
    setSaving(false);
    if (!isVisible()) co_return;
    // the filter that opened this dialog shows the holder's failures already
    if (std::holds_alternative<CategoryFailure>(cubit->state())) co_return;
    AppSnackBar::showSuccess(this, trKey(category_ ? "categories.updatedSuccess" : "categories.addedSuccess", {{"name", name}}));
    saved_ = name;
    accept();
}

QCoro::Task<std::optional<QString>> AddCategoryDialog::show(QWidget* context, std::shared_ptr<CategoryCubit> cubit,
                                                            std::optional<CategoryModel> category) {
    auto* dialog = new AddCategoryDialog(std::move(cubit), std::move(category), context ? context->window() : nullptr);
    // awaitDialog deletes the dialog, so read its result through a signal first
    auto saved = std::make_shared<QString>();
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, saved] { *saved = dialog->savedName(); });
    auto done = awaitDialog(dialog);
    const int code = co_await done;
    if (code != QDialog::Accepted) co_return std::nullopt;
    const std::optional<QString> result = *saved;
    co_return result;
}
