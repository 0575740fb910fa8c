#pragma once

#include "features/category/data/models/category_model.h"
#include "features/characteristics/presentation/dialogs/category_picker_dialog.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <variant>

class QAbstractButton;

namespace characteristics {

// The dialog's cancel button: leave the filter as it is.
struct CategoryFilterCancelled {
    bool operator==(const CategoryFilterCancelled&) const = default;
};

// No answer (all categories, or closed without a choice), a category, or cancelled.
using CategoryFilterAnswer = std::variant<std::monostate, CategoryModel, CategoryFilterCancelled>;

// Chooses the category the library is filtered by. Brings its own category list.
class CategoryFilterDialog : public CategoryPickerDialog {
    Q_OBJECT
public:
    explicit CategoryFilterDialog(std::optional<qint64> currentId, QWidget* parent = nullptr);

    const CategoryFilterAnswer& answer() const { return answer_; }
    // The texts of the listed rows, in order; a marked row ends with " ✓".
    QStringList rowTexts() const;
    // Clicks the row at index (0: all categories when listed).
    void chooseRow(int index);
    QAbstractButton* cancelButton() const { return cancel_; }

protected:
    void clearRows() override;
    void addRows(const QList<CategoryModel>& shown) override;

private:
    void addChoice(const QString& text, bool marked, std::function<void()> action);

    std::optional<qint64> currentId_;
    CategoryFilterAnswer answer_;
    QStringList rowTexts_;
    QList<std::function<void()>> rowActions_;
    QAbstractButton* cancel_;
};

QCoro::Task<CategoryFilterAnswer> showCategoryFilterDialog(QWidget* context, std::optional<qint64> currentId);

}  // namespace characteristics
