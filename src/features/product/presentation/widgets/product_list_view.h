#pragma once

#include "features/product/data/models/product_list.h"
#include "features/product/presentation/widgets/product_card.h"
#include "features/product/presentation/widgets/product_card_pool.h"
#include "features/product/presentation/widgets/product_characteristic_chips.h"
#include "features/product/presentation/widgets/product_selection.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <memory>

class AppAnimation;
class AppIconButton;
class AppLabel;
class EmptyStateView;
class ProductCubit;
class ProductGrid;
struct ProductSuccess;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

// The current page of the product list as rows or a grid of cards, with the pager, the
// loading, empty and failure views, the view, edit and delete flows, and the products
// chosen: Ctrl+click toggles one, Shift+click adds the range from the last one clicked,
// Ctrl+A adds every product the filters show, Escape clears. The choice is kept by id across
// pages, searches and views; products that leave the catalogue leave it.
class ProductListView : public QWidget {
    Q_OBJECT
public:
    explicit ProductListView(std::shared_ptr<ProductCubit> cubit, QWidget* parent = nullptr);

    // What is showing (tests).
    enum class Shown { notFound, loading, failure, list, grid, noProductsYet };
    Shown shown() const;
    // False while the chips of a new page's cards are read; what showed before stays
    // until they are in.
    bool showsCurrentState() const { return !pending_; }
    QList<ProductCard*> rows() const { return rowOrder_; }
    // Every row made, shown or waiting.
    QList<ProductCard*> allRows() const { return rows_.all(); }
    ProductGrid* grid() const { return grid_; }
    bool pagerVisible() const;
    QString pagerText() const;
    AppIconButton* previousButton() const { return previous_; }
    AppIconButton* nextButton() const { return next_; }
    QWidget* retryButton() const { return retry_; }
    AppLabel* failureLabel() const { return failureMessage_; }
    // What a shop without any product shows, with "Add your first product".
    EmptyStateView* noProductsYet() const { return noProductsYet_; }

    const ProductSelection& selection() const { return selection_; }
    // The chosen ids, those the filters show first, in the order shown.
    QStringList selectedIds() const;
    void clearSelection();

    QCoro::Task<> viewProduct(QString productId);
    QCoro::Task<> editProduct(QString productId);
    QCoro::Task<> confirmDelete(QString productId);

Q_SIGNALS:
    void addProductRequested();
    void selectionChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void pick(const QString& productId, Qt::KeyboardModifiers modifiers);
    void markSelected();
    void render();
    QCoro::Task<> showWhenChipsAreIn(quint64 turn, QList<ProductModel> lacking);
    void showPage(const ProductSuccess& state, const ProductCharacteristicChips::Data& chips);
    void setRows(const ProductList& products, const ProductCharacteristicChips::Data& chips);
    std::optional<ProductModel> findOnPage(const QString& id) const;

    std::shared_ptr<ProductCubit> cubit_;
    QStackedWidget* stack_;
    AppAnimation* notFound_;
    EmptyStateView* noProductsYet_;
    AppAnimation* loading_;
    QWidget* failure_;
    AppLabel* failureMessage_;
    QWidget* retry_;
    QWidget* content_;
    QStackedWidget* views_;
    QScrollArea* listArea_;
    QVBoxLayout* listLayout_;
    ProductGrid* grid_;
    QWidget* pager_;
    AppLabel* pagerLabel_;
    AppIconButton* previous_;
    AppIconButton* next_;
    ProductCardPool<ProductCard> rows_;
    QList<ProductCard*> rowOrder_;
    ProductList page_;
    ProductSelection selection_;
    // The catalogue the choice was last checked against.
    ProductList checkedCatalogue_;
    quint64 renders_ = 0;
    bool pending_ = false;
};
