#pragma once

#include "core/dialogs/app_dialog.h"
#include "features/category/data/models/category_model.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class CategoryCubit;
class CustomTextField;
class PrimaryButton;

// Adds a category, or renames the one given, through the opener's state holder. Closes
// with the saved name (accepted) or without one (rejected).
class AddCategoryDialog : public AppDialog {
    Q_OBJECT
public:
    AddCategoryDialog(std::shared_ptr<CategoryCubit> cubit, std::optional<CategoryModel> category,
                      QWidget* parent = nullptr);

    // The saved name, or nothing when cancelled.
    static QCoro::Task<std::optional<QString>> show(QWidget* context, std::shared_ptr<CategoryCubit> cubit,
                                                    std::optional<CategoryModel> category);

    CustomTextField* nameField() const { return name_; }
    PrimaryButton* submitButton() const { return submit_; }
    QString savedName() const { return saved_; }
    QCoro::Task<> submit();

private:
    void setSaving(bool saving);

    std::shared_ptr<CategoryCubit> cubit_;
    std::optional<CategoryModel> category_;
    CustomTextField* name_;
    PrimaryButton* submit_;
    bool saving_ = false;
    QString saved_;
};
