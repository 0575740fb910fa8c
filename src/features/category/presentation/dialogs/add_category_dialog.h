#pragma once

#include "core/dialogs/name_form_dialog.h"
#include "features/category/data/models/category_model.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class CategoryCubit;

// Adds a category, or renames the one given, through the opener's state holder. Closes
// with the saved name (accepted) or without one (rejected).
class AddCategoryDialog : public NameFormDialog {
    Q_OBJECT
public:
    AddCategoryDialog(std::shared_ptr<CategoryCubit> cubit, std::optional<CategoryModel> category,
                      QWidget* parent = nullptr);

    // The saved name, or nothing when cancelled.
    static QCoro::Task<std::optional<QString>> show(QWidget* context, std::shared_ptr<CategoryCubit> cubit,
                                                    std::optional<CategoryModel> category);

protected:
    QCoro::Task<> save(QString name) override;
    bool saveFailed() const override;

private:
    std::shared_ptr<CategoryCubit> cubit_;
    std::optional<CategoryModel> category_;
};
