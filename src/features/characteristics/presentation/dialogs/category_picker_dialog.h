#pragma once

#include "features/category/data/models/category_model.h"
#include "features/characteristics/presentation/dialogs/fixed_size_dialog.h"

#include <QList>
#include <QString>

#include <memory>

class AppInputField;
class CategoryCubit;
class QVBoxLayout;

namespace characteristics {

// A dialog that picks among the categories, with its own category list: a title, a
// search field and the list of the categories whose name contains the search (with a
// spinner while loading, the failure or "no categories found" instead). Below the list
// each dialog adds its own buttons; each lays out its own rows.
class CategoryPickerDialog : public FixedSizeDialog {
    Q_OBJECT
public:
    ~CategoryPickerDialog() override;

    AppInputField* searchField() const { return search_; }
    std::shared_ptr<CategoryCubit> categoryCubit() const { return categories_; }

protected:
    // titleLines: how many lines the title may take before it is elided.
    CategoryPickerDialog(QSize size, const QString& title, int titleLines, QWidget* parent);

    // The dialog's column, to add what stands below the list.
    QVBoxLayout* column() const { return column_; }
    QWidget* listHost() const { return listHost_; }
    // Starts loading the categories; call once the dialog is complete.
    void loadCategories();
    // Lists the rows again, for the current state and search.
    void render();

    // Drops the rows' own records before they are listed again.
    virtual void clearRows() {}
    // Lists the matching categories (never none) with addRow.
    virtual void addRows(const QList<CategoryModel>& shown) = 0;
    void addRow(QWidget* row);

    bool centreFailureText_ = false;

private:
    std::shared_ptr<CategoryCubit> categories_;
    QString searchText_;
    QVBoxLayout* column_;
    AppInputField* search_;
    QWidget* listHost_;
    QVBoxLayout* list_;
    QList<QWidget*> items_;
};

}  // namespace characteristics
