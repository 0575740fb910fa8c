#include "features/category/presentation/dialogs/add_category_dialog.h"

#include "core/localization/localization.h"
#include "core/theme/app_theme.h"
#include "core/widgets/custom_text_field.h"
#include "core/widgets/material_icon_view.h"
#include "features/category/presentation/cubit/category_cubit.h"

namespace {
NameFormDialog::Texts textsFor(bool renaming) {
    return {QStringLiteral("category"),
            renaming ? QStringLiteral("categories.editDialogTitle") : QStringLiteral("categories.dialogTitle"),
            QStringLiteral("categories.dialogSubtitle"),
            renaming ? QStringLiteral("categories.saveButton") : QStringLiteral("categories.addButton"),
            QStringLiteral("categories.saving"),
            renaming ? QStringLiteral("categories.updatedSuccess") : QStringLiteral("categories.addedSuccess")};
}
}  // namespace

AddCategoryDialog::AddCategoryDialog(std::shared_ptr<CategoryCubit> cubit, std::optional<CategoryModel> category,
                                     QWidget* parent)
    : NameFormDialog(textsFor(category.has_value()), parent), cubit_(std::move(cubit)), category_(std::move(category)) {
    CustomTextField::Options options;
    options.hint = trKey("categories.nameHint");
    // One line: Return submits instead of breaking the name.
    options.maxLines = 1;
    options.prefixIcon = new MaterialIconView(QStringLiteral("label_outline"), 18, &AppThemeColors::onSurfaceMuted);
    options.validator = [](const QString& value) -> std::optional<QString> {
        if (value.trimmed().isEmpty()) return trKey("categories.nameRequired");
        return std::nullopt;
    };
    auto* name = new CustomTextField(trKey("categories.nameLabel"), options, card());
    if (category_) name->setText(category_->name);
    setFields({name});
}

QCoro::Task<> AddCategoryDialog::save(QString name) {
    auto cubit = cubit_;
    if (category_) {
        auto edit = cubit->editCategory(category_->id, name);
        co_await edit;
    } else {
        auto add = cubit->addCategory(name);
        co_await add;
    }
}

bool AddCategoryDialog::saveFailed() const { return std::holds_alternative<CategoryFailure>(cubit_->state()); }

QCoro::Task<std::optional<QString>> AddCategoryDialog::show(QWidget* context, std::shared_ptr<CategoryCubit> cubit,
                                                            std::optional<CategoryModel> category) {
    return run(new AddCategoryDialog(std::move(cubit), std::move(category), context ? context->window() : nullptr));
}
