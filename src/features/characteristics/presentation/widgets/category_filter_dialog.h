#pragma once

#include "features/category/data/models/category_model.h"
#include "features/characteristics/presentation/widgets/fixed_size_dialog.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <variant>

class CategoryCubit;
class QVBoxLayout;
class AppInputField;
class QAbstractButton;

namespace characteristics {

// The dialog's cancel button: leave the filter as it is.
struct CategoryFilterCancelled {
    bool operator==(const CategoryFilterCancelled&) const = default;
};

// No answer (all categories, or closed without a choice), a category, or cancelled.
using CategoryFilterAnswer = std::variant<std::monostate, CategoryModel, CategoryFilterCancelled>;

// Chooses the category the library is filtered by. Brings its own category list.
class CategoryFilterDialog : public FixedSizeDialog {
    Q_OBJECT
public:
    explicit CategoryFilterDialog(std::optional<qint64> currentId, QWidget* parent = nullptr);
    ~CategoryFilterDialog() override;

    const CategoryFilterAnswer& answer() const { return answer_; }
    AppInputField* searchField() const { return search_; }
    // The texts of the listed rows, in order; a marked row ends with " ✓".
    QStringList rowTexts() const;
    // Clicks the row at index (0: all categories when listed).
    void chooseRow(int index);
    QAbstractButton* cancelButton() const { return cancel_; }
    std::shared_ptr<CategoryCubit> categoryCubit() const { return categories_; }

private:
    void render();

    std::optional<qint64> currentId_;
    std::shared_ptr<CategoryCubit> categories_;
    CategoryFilterAnswer answer_;
    QString search_text_;
    AppInputField* search_;
    QWidget* listHost_;
    QVBoxLayout* list_;
    QList<QWidget*> rows_;
    QStringList rowTexts_;
    QList<std::function<void()>> rowActions_;
    QAbstractButton* cancel_;
};

QCoro::Task<CategoryFilterAnswer> showCategoryFilterDialog(QWidget* context, std::optional<qint64> currentId);

}  // namespace characteristics
