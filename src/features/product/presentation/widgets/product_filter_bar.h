#pragma once

#include "features/product/presentation/cubit/product_state.h"

#include <QToolButton>
#include <QWidget>

#include <functional>
#include <memory>

class AppInputField;
class AppLabel;
class CategoryCubit;
class CategoryFilterDropdown;
class ProductCubit;
class UnitCubit;
class UnitFilterDropdown;

// The search field: every change of its text reports the whole text. It keeps its own
// text; nothing is written back from the list's state.
class ProductSearchBar : public QWidget {
    Q_OBJECT
public:
    explicit ProductSearchBar(std::function<void(const QString&)> onChanged, QWidget* parent = nullptr);
    AppInputField* field() const { return field_; }
    QString text() const;

private:
    AppInputField* field_;
};

// The list / grid switch.
class ProductViewToggle : public QWidget {
    Q_OBJECT
public:
    explicit ProductViewToggle(std::function<void(ProductViewType)> onChanged, QWidget* parent = nullptr);
    void setViewType(ProductViewType type);
    QAbstractButton* listButton() const { return list_; }
    QAbstractButton* gridButton() const { return grid_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QAbstractButton* list_;
    QAbstractButton* grid_;
};

// Fixed labels of the sort fields.
QString productSortFieldLabel(ProductSortField field);

// Search, category and unit filters, the active-filter badge, the sort menu and the view
// switch; every control acts on the product list's state holder.
class ProductFilterBar : public QWidget {
    Q_OBJECT
public:
    ProductFilterBar(std::shared_ptr<ProductCubit> products, std::shared_ptr<CategoryCubit> categories,
                     std::shared_ptr<UnitCubit> units, QWidget* parent = nullptr);

    static constexpr int wideWidth = 650;
    bool isWide() const { return wide_; }
    ProductSearchBar* searchBar() const { return search_; }
    CategoryFilterDropdown* categoryFilter() const { return category_; }
    UnitFilterDropdown* unitFilter() const { return unit_; }
    QWidget* badge() const { return badge_; }
    QString badgeText() const;
    QAbstractButton* badgeClearButton() const { return badgeClear_; }
    QToolButton* sortButton() const { return sort_; }
    ProductViewToggle* viewToggle() const { return toggle_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();
    void arrange(bool wide);

    std::shared_ptr<ProductCubit> products_;
    QWidget* label_;
    ProductSearchBar* search_;
    CategoryFilterDropdown* category_;
    UnitFilterDropdown* unit_;
    QWidget* badge_;
    AppLabel* badgeLabel_;
    QAbstractButton* badgeClear_;
    QToolButton* sort_;
    ProductViewToggle* toggle_;
    QWidget* flowHost_ = nullptr;
    bool wide_ = true;
    bool arranged_ = false;
    // What the sort button's look was last made from: a keystroke changes none of it, and
    // making its icons and style sheet again costs a keystroke a millisecond.
    QString sortLook_;
};
