#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

#include <memory>

class AppIconButton;
class AppLabel;
class CategoryCubit;
class HomeCubit;
class PageHeader;
class ProductCubit;
class ProductFilterBar;
class ProductListView;
class UnitCubit;

// The products page: header with the add button, the filter bar and the list. It owns
// its category, unit and product state holders for as long as it is shown, and performs
// the home shell's pending createProduct action once.
class ProductScreen : public QWidget {
    Q_OBJECT
public:
    explicit ProductScreen(std::shared_ptr<HomeCubit> home, QWidget* parent = nullptr);
    ~ProductScreen() override;

    std::shared_ptr<ProductCubit> productCubit() const { return products_; }
    std::shared_ptr<CategoryCubit> categoryCubit() const { return categories_; }
    std::shared_ptr<UnitCubit> unitCubit() const { return units_; }
    PageHeader* header() const { return header_; }
    ProductFilterBar* filterBar() const { return filterBar_; }
    ProductListView* list() const { return list_; }
    // "Print labels", when the application offers labels; null otherwise. It asks for a label
    // of each chosen product, or opens the labels with none chosen.
    QWidget* labelsButton() const { return labels_; }
    // "3 selected", shown while products are chosen.
    AppLabel* selectionLabel() const { return selectionCount_; }
    AppIconButton* clearSelectionButton() const { return clearSelection_; }

    QCoro::Task<> addProduct();

private:
    void performPendingAction();
    void showSelection();
    void printLabels();
    QCoro::Task<> performCreateProduct();

    std::shared_ptr<HomeCubit> home_;
    std::shared_ptr<CategoryCubit> categories_;
    std::shared_ptr<UnitCubit> units_;
    std::shared_ptr<ProductCubit> products_;
    PageHeader* header_;
    ProductFilterBar* filterBar_;
    ProductListView* list_;
    QWidget* labels_ = nullptr;
    QWidget* selectionBox_;
    AppLabel* selectionCount_;
    AppIconButton* clearSelection_;
};
