#pragma once

#include "core/widgets/thumbnail_cache.h"
#include "features/pos/presentation/cubit/pos_state.h"

#include <QAbstractListModel>
#include <QHash>
#include <QImage>
#include <QListView>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>

class AppAnimation;
class AppButton;
class QLabel;
class QStackedWidget;

namespace pos {

class SalesInsightCard;

// The page's filtered products for the tile view.
class PosProductListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setProducts(PosProductList products);
    const PosProductList& products() const { return products_; }
    PosProductPtr product(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    PosProductList products_ = std::make_shared<const std::vector<PosProductPtr>>();
};

// Paints one compact product tile: a small picture box, the name in two lines, price, SKU
// and stock.
class ProductCard : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ProductCard(PosProductListModel* model, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The cell a tile is painted in, 5 of margin on every side included.
    void setTileSize(QSize size) { tileSize_ = size; }
    // The tile's height: its content in the view's font.
    static int tileHeight(const QFont& base);

    // The stock figure as the tile shows it ("12.0").
    static QString stockText(double stock);
    // Drops the requests for pictures not in yet (their tiles are gone).
    void forgetWaiting();

Q_SIGNALS:
    void pictureArrived();

private:
    // The product's picture fitted into box (device pixels) when it is in memory; else null,
    // and it is asked for.
    QImage picture(const QString& path, QSize box) const;

    PosProductListModel* model_;
    QSize tileSize_{220, 240};
    mutable QHash<QString, ThumbnailCache::Ticket> waiting_;
};

// The tiles; only what is on screen is painted, so a large catalogue stays quick.
class ProductTileView : public QListView {
    Q_OBJECT
public:
    explicit ProductTileView(PosProductListModel* model, QWidget* parent = nullptr);

    int columns() const { return columns_; }
    // Tile rectangle of a row, in viewport coordinates.
    QRect tileRect(int row) const;
    // The tile chosen from the keyboard, outlined and kept in view; -1: none.
    int chosenRow() const { return chosen_; }
    void setChosenRow(int row);

Q_SIGNALS:
    void productTapped(const PosProductPtr& product);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void relayout();

    PosProductListModel* model_;
    ProductCard* card_;
    int columns_ = 0;
    int chosen_ = -1;
};

// No product to show: a search that found nothing, or an empty catalogue.
class EmptySearchState : public QWidget {
    Q_OBJECT
public:
    explicit EmptySearchState(QWidget* parent = nullptr);
    void setSearching(bool searching);
    QString message() const;
    // Offered while the catalogue is empty, not while a search finds nothing.
    void setAddProduct(std::function<void()> addProduct);
    AppButton* addProductButton() const { return add_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* title_;
    QLabel* message_;
    AppButton* add_ = nullptr;
    bool searching_ = false;
};

// The product area: the insight card where it fits, then the catalogue's loading,
// failure, empty or tile view.
class ProductGrid : public QWidget {
    Q_OBJECT
public:
    enum class CatalogueState { loading, loaded, other };

    ProductGrid(SalesInsightCard* insightCard, QWidget* parent = nullptr);

    static constexpr int kMinimumTileWidth = 170;
    // floor((W - 32 + 10) / (kMinimumTileWidth + 10)) clamped to 2..8.
    static int _columnsForWidth(int width);

    void setInsightWanted(bool wanted);
    bool insightShown() const;
    void setCatalogueState(CatalogueState state);
    // Rebuilt only for another list or another query.
    void setProducts(const PosProductList& products, const QString& query);

    // The arrow keys typed in the search: Down chooses the first tile, then the arrows move
    // the choice through the grid; Up from the first row lets it go. Left and Right move it
    // only while a tile is chosen. False when the key did nothing here.
    bool moveChoice(int key);
    // The product of the chosen tile, if any; another list of products drops the choice.
    PosProductPtr chosenProduct() const;

    ProductTileView* tiles() const { return tiles_; }
    PosProductListModel* model() const { return model_; }
    EmptySearchState* emptyState() const { return empty_; }
    QWidget* currentView() const;

Q_SIGNALS:
    void productTapped(const PosProductPtr& product);
    // The insight card was placed or hidden anew (the area's width or the wish changed).
    void insightPlaced();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    void showCurrent();

    SalesInsightCard* insight_;
    QStackedWidget* stack_;
    AppAnimation* loading_;
    AppAnimation* notFound_;
    EmptySearchState* empty_;
    ProductTileView* tiles_;
    PosProductListModel* model_;
    CatalogueState catalogue_ = CatalogueState::loading;
    bool insightWanted_ = true;
    QString query_;
};

}  // namespace pos
